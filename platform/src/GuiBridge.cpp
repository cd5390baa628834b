#include "platform/GuiBridge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform {

bool GuiBridge::isGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

void GuiBridge::run(const std::function<void()>& fn)
{
    if (isGuiThread()) {
        fn();
        return;
    }
    // Blocks this worker until the GUI thread has run fn; the GUI thread itself never waits.
    QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

} // namespace platform
