#include "CLayoutorBreakDlg.h"

#include "platform/GuiBridge.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

void CLayoutorBreakDlg::Run()
{
    if (!QCoreApplication::instance())
        return;
    if (!platform::GuiBridge::isGuiThread()) {
        platform::GuiBridge::run([] {});
        return;
    }
    // The window timers run at 10 ms at least; a precise single shot keeps the pause short.
    QEventLoop loop;
    QTimer::singleShot(kPeriodMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
