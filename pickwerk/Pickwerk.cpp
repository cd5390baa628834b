/*
 * One template runs either dialog through the GUI bridge.
 */
#include "Pickwerk.h"

#include "CDlg_DateTime1.h"
#include "CDlg_Kalender1.h"
#include "platform/GuiBridge.h"

#include <QApplication>

namespace {

template <typename Dialog>
bool runDialog()
{
    // A missing application and one without widgets both make qobject_cast return null, so both
    // give false.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    return platform::GuiBridge::call([] {
        Dialog dialog;
        dialog.exec();
        return true;
    });
}

} // namespace

bool Pickwerk_Kalender1_GetDate()
{
    return runDialog<CDlg_Kalender1>();
}

bool Pickwerk_DateTime1_GetDateTime()
{
    return runDialog<CDlg_DateTime1>();
}
