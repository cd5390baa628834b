// The dial-up exports. Callable from the GUI thread and from a worker thread; the dialogs
// always run on the GUI thread.
#include "Webpane.h"

#include "DialDialog.h"
#include "DialupBackend.h"
#include "PhonebookDialog.h"

#include "platform/GuiBridge.h"
#include "platform/Trace.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// This is the upper bound for waitUntilGone's polling. With the 100 ms sleep between polls, it
// allows about 100 rounds of listing connections.
constexpr int kHangUpWaitMs = 10000;

// Fills out with the active connections. On failure it traces the backend's error code and returns
// false.
bool listConnections(std::vector<DialupConnection>& out)
{
    int error = 0;
    if (!DialupBackend::instance().activeConnections(out, error)) {
        PLATFORM_TRACE("RasEnumConnections failed: Error = %d\n", error);
        return false;
    }
    return true;
}

// Waits until none of the hung-up connections is listed any more, at most kHangUpWaitMs.
void waitUntilGone(const std::vector<DialupConnection>& hungUp)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kHangUpWaitMs) {
        std::vector<DialupConnection> active;
        int error = 0;
        // If listing fails, the wait ends at once instead of polling until the timeout.
        if (!DialupBackend::instance().activeConnections(active, error))
            return;
        bool anyLeft = false;
        for (const DialupConnection& c : hungUp)
            for (const DialupConnection& a : active)
                anyLeft = anyLeft || (a.name == c.name && a.origin == c.origin);
        if (!anyLeft)
            return;
        QThread::msleep(100);
    }
}

} // namespace

extern "C" {

bool Webpane_StartNetConnection(CWebpane_PARAMETERS* rec)
{
    // A null record or a null name dials with an empty connection name.
    const std::string name = (rec && rec->pszConnectionName) ? rec->pszConnectionName : "";
    int error = 0;
    // The dialog is built and run inside GuiBridge::call, so it lives on the GUI thread even when
    // this export is called from a worker. error is captured by reference and read after call
    // returns.
    const bool connected = platform::GuiBridge::call([&] {
        DialDialog dialog(DialupBackend::instance(), name);
        const bool up = dialog.dial();
        error = dialog.error();
        return up;
    });
    if (!connected)
        PLATFORM_TRACE("RasDialDlg failed: Error = %d\n", error);
    return connected;
}

bool Webpane_StartNetConnection_ByDialog(CWebpane_PARAMETERS*)
{
    int error = 0;
    const bool dialled = platform::GuiBridge::call([&] {
        PhonebookDialog dialog(DialupBackend::instance());
        dialog.exec();
        error = dialog.error();
        return dialog.dialled();
    });
    // Three outcomes are told apart: the user dialled, the dialog reported a nonzero error, or the
    // user closed the dialog without either.
    if (dialled)
        PLATFORM_TRACE("User pressed Dial\n");
    else if (error != 0)
        PLATFORM_TRACE("RasPhonebookDlg failed: Error = %d\n", error);
    else
        PLATFORM_TRACE("User pressed Close\n");
    return dialled;
}

bool Webpane_EndNetConnection(CWebpane_PARAMETERS*)
{
    std::vector<DialupConnection> active;
    if (!listConnections(active))
        return false;
    std::vector<DialupConnection> hungUp;
    for (const DialupConnection& connection : active) {
        if (!connection.dialup)
            continue; // Ethernet, Wi-Fi and VPN stay up
        int error = 0;
        if (!DialupBackend::instance().hangUp(connection, error)) {
            PLATFORM_TRACE("RasHangUp failed: Error = %d\n", error);
            // On the first failure, the lines already hung up are still waited for before false is
            // returned.
            waitUntilGone(hungUp);
            return false;
        }
        hungUp.push_back(connection);
    }
    // Hanging up returns when the lines are released, so a new dial can follow at once.
    waitUntilGone(hungUp);
    // Returns true only if at least one dial-up connection was hung up. With no active
    // connections, or only non-dial-up ones, the result is false.
    return !hungUp.empty();
}

int Webpane_GetNetConnections(CWebpane_PARAMETERS* rec)
{
    std::vector<DialupConnection> active;
    if (!listConnections(active))
        return 0;
    // -1 is returned for a missing name list only when there is something to report. With no
    // active connections, 0 is returned even for a null record.
    if (!active.empty() && (!rec || !rec->pConnectionNames))
        return -1;
    // Names are appended to whatever the list already holds.
    for (const DialupConnection& connection : active)
        rec->pConnectionNames->push_back(connection.name);
    return int(active.size());
}

int Webpane_GetNetConnectionEntries(CWebpane_PARAMETERS* rec)
{
    const std::vector<std::string> entries = DialupBackend::instance().entries();
    // This follows the same rule as Webpane_GetNetConnections: -1 only when entries exist but
    // there is no list to fill.
    if (!entries.empty() && (!rec || !rec->pConnectionNames))
        return -1;
    for (const std::string& entry : entries)
        rec->pConnectionNames->push_back(entry);
    return int(entries.size());
}

} // extern "C"
