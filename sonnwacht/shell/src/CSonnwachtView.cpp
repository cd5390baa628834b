/*
 * Main view of the shell: a page engine that shows the local background page, registers itself as
 * the application's View and routes posted window messages and timer ticks through a MessageMap to
 * its handlers. Plotwerk commands and project reopening are handed to the application; web-pane
 * page-ready and navigate-error messages drive the daily yield update, and download cancels end
 * it. Daily mode arms a periodic timer and then blocks in a modal wait dialog; a tick at or past
 * NextUpdateTime kills the timer, closes the dialog and starts the yield update.
 */
#include "sonnwacht/shell/CSonnwachtView.h"

#include "sonnwacht/shell/CDailyYieldUpdate.h"
#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/CWaitDlg1.h"

#include "sonnwacht/data/SonnwachtContext.h"

#include "JobCodes.h"
#include "Layoutor.h"
#include "Plotwerk.h"
#include "Webpane.h"

#include "platform/MessageMap.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/WindowTimers.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QUrl>

CSonnwachtView::CSonnwachtView(QWidget* parent) : PageEngine(parent)
{
    setObjectName("SonnwachtView");
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    // A logger page that cannot be loaded offers the dial-up dialog once the engine has shown
    // its error page; a missing local page is no connection problem.
    connect(this, &PageEngine::navigateError, this, [this](const QUrl& url, const QString&) {
        if (!url.isLocalFile())
            QMetaObject::invokeMethod(this, [this] { OnNavigateError(); }, Qt::QueuedConnection);
    });
    // Every finished page load ends the wait cursor.
    connect(this, &PageEngine::documentComplete, this, [this] { EndWaitCursor(); });
    m_handle = platform::WindowHandle::of(this);
    // The map is parented to the view and deleted with it; each handler's return value becomes the
    // message result.
    auto* messages = new platform::MessageMap(this);
    messages->on(WM_PLOTWERK_COMMAND,
                 [this](platform::WParam w, platform::LParam l) { return OnPlotwerkCommand(w, l); });
    messages->on(WM_REOPEN_PROJECT,
                 [this](platform::WParam w, platform::LParam l) { return OnReopenProject(w, l); });
    messages->on(WM_WEBPANE_PAGE_READY,
                 [this](platform::WParam w, platform::LParam l) { return OnWebpanePageReady(w, l); });
    messages->on(WM_WEBPANE_NAVIGATE_ERROR,
                 [this](platform::WParam w, platform::LParam l) { return OnWebpaneNavigateError(w, l); });
    messages->on(WM_WEBPANE_DOWNLOAD_CANCEL,
                 [this](platform::WParam w, platform::LParam l) { return OnWebpaneDownloadCancel(w, l); });
    messages->on(platform::WM_TIMER, [this](platform::WParam w, platform::LParam) {
        // The timer id arrives in wParam.
        OnTimer(static_cast<int>(w));
        return platform::LResult(0);
    });
    if (CSonnwachtApp* app = CSonnwachtApp::instance())
        app->View = this;
}

CSonnwachtView::~CSonnwachtView()
{
    // Cleared only if this view is still the registered one, so a newer view is not unregistered.
    if (CSonnwachtApp* app = CSonnwachtApp::instance(); app && app->View == this)
        app->View = nullptr;
}

void CSonnwachtView::OnInitialUpdate()
{
    const CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app)
        return;
    ShowLocalPage(platform::Paths::join(app->WorkingFolder, BackgroundPage));
}

platform::LResult CSonnwachtView::OnReopenProject(platform::WParam, platform::LParam lParam)
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    // Only lParam 1 triggers a reopen; any other value is ignored.
    if (lParam != 1 || !app)
        return 0;
    // Closing first clears the document's path, so OpenDocumentFile does not treat ReopenPath as
    // already open and reads the project file again. Closing also releases the project lock before
    // the reopen acquires a new one.
    app->CloseProject();
    app->CreateUserInterfaceOnOpen = true;
    app->OpenDocumentFile(CSonnwachtApp::ReopenPath);
    return 0;
}

platform::LResult CSonnwachtView::OnPlotwerkCommand(platform::WParam wParam, platform::LParam lParam)
{
    if (CSonnwachtApp* app = CSonnwachtApp::instance())
        app->OnPlotwerkCommand(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

void CSonnwachtView::OnFileCloseProject()
{
    if (CSonnwachtApp* app = CSonnwachtApp::instance())
        app->CloseProject();
}

void CSonnwachtView::OnViewUserInterface()
{
    // Toggles the user interface: state 0 shows it, state 1 hides it and any other state is left
    // alone; command states are refreshed either way.
    const int state = Layoutor_GetUserInterfaceState();
    if (state == 0)
        Layoutor_ShowUserInterface(true, 0);
    else if (state == 1)
        Layoutor_ShowUserInterface(false, 0);
    if (CSonnwachtApp* app = CSonnwachtApp::instance(); app && app->MainFrame)
        app->MainFrame->UpdateCommandStates();
}

void CSonnwachtView::OnUpdateDailyYield()
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app || !app->DailyYieldUpdate)
        return;
    // A manually started update runs outside daily mode.
    app->DailyMode = false;
    app->DailyYieldUpdate->StartUpdate();
}

platform::LResult CSonnwachtView::OnWebpanePageReady(platform::WParam wParam, platform::LParam lParam)
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    // Only the day-values page is handled; its frame handle arrives in lParam.
    if (wParam != platform::WParam(CDailyYieldUpdate::PAGEMSG_DAYVALUES) || !app || !app->DailyYieldUpdate)
        return 0;
    app->DailyYieldUpdate->ReadDayValues(platform::WindowHandle::fromParam(lParam));
    return 0;
}

platform::LResult CSonnwachtView::OnWebpaneNavigateError(platform::WParam wParam, platform::LParam lParam)
{
    // The wait cursor ends for every navigate error, whether handled below or not.
    EndWaitCursor();
    CSonnwachtApp* app = CSonnwachtApp::instance();
    const platform::WindowHandle frame = platform::WindowHandle::fromParam(lParam);
    CWebpane_PARAMETERS record;
    if (wParam == platform::WParam(NAVERR_HELPFILE)) {
        Webpane_CloseDownloadBox(frame, &record);
        platform::messageBox("Fehler!\n\nHilfedatei nicht vorhanden!");
        if (Webpane_CheckBrowserFrame(frame, &record) == 1)
            platform::postMessage(frame, platform::WM_CLOSE);
        return 0;
    }
    // Apart from the help file, only a failed logger page is handled, and only while an
    // application instance exists.
    if (wParam != platform::WParam(CDailyYieldUpdate::NAVERR_LOGGERPAGE) || !app)
        return 0;
    Webpane_CloseDownloadBox(frame, &record);
    if (app->DailyYieldUpdate)
        app->DailyYieldUpdate->EndUpdate();
    platform::messageBox("Fehler!\n\nVerbindung zu Sonnlog kann nicht hergestellt werden!\n\n"
                         "Bitte prüfen Sie ob die aktuelle DFÜ-Verbindung korrekt ist.");
    if (Webpane_CheckBrowserFrame(frame, &record) == 1)
        platform::postMessage(frame, platform::WM_CLOSE);
    // A fresh data browser replaces the old one, which CreateDataBrowser closes.
    app->CreateDataBrowser();
    CWebpane_PARAMETERS dial;
    // If the dial-up dialog connects, the yield update starts again; otherwise the user interface
    // is shown again.
    if (Webpane_StartNetConnection_ByDialog(&dial) && app->DailyYieldUpdate)
        app->DailyYieldUpdate->StartUpdate();
    else
        Layoutor_ShowUserInterface(true, 0);
    return 0;
}

platform::LResult CSonnwachtView::OnWebpaneDownloadCancel(platform::WParam, platform::LParam lParam)
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    // Only a cancel from the application's own data browser counts; cancels from other frames are
    // ignored.
    if (!app || platform::WindowHandle::fromParam(lParam) != app->DataBrowser)
        return 0;
    if (app->DailyYieldUpdate)
        app->DailyYieldUpdate->EndUpdate();
    app->CreateDataBrowser();
    Layoutor_ShowUserInterface(true, 0);
    return 0;
}

void CSonnwachtView::StartDailyMode()
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app)
        return;
    app->DailyMode = true;
    // Armed before the dialog: ticks keep arriving while exec blocks, so OnTimer can close the
    // dialog.
    platform::WindowTimers::set(m_handle, IDT_DAILY_UPDATE, DailyUpdatePeriodMs);
    CWaitDlg1 dialog;
    // WaitDialog points at this stack object only while exec runs. Afterwards it is cleared,
    // unless OnTimer has already cleared it.
    app->WaitDialog = &dialog;
    dialog.exec();
    if (app->WaitDialog == &dialog)
        app->WaitDialog = nullptr;
}

void CSonnwachtView::KillDailyTimer()
{
    platform::WindowTimers::kill(m_handle, IDT_DAILY_UPDATE);
}

void CSonnwachtView::OnTimer(int id)
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (id != IDT_DAILY_UPDATE || !app)
        return;
    SonnwachtContext::takeToday();
    // Each tick refreshes today first; before NextUpdateTime it does nothing, so with
    // NextUpdateTime at 22:30 a tick at 22:29 returns here.
    if (CSonnwachtApp::Today() < app->NextUpdateTime)
        return;
    // Killed before the update starts, so later ticks cannot start it a second time.
    KillDailyTimer();
    if (app->WaitDialog) {
        // The posted close ends exec in StartDailyMode, which then finds WaitDialog already null.
        platform::postMessage(platform::WindowHandle::of(app->WaitDialog), platform::WM_CLOSE);
        app->WaitDialog = nullptr;
    }
    if (app->DailyYieldUpdate)
        app->DailyYieldUpdate->StartUpdate();
}

bool CSonnwachtView::FormatNextUpdateTime(const platform::DateTime& date, std::string& text)
{
    // A dayOfWeek from 1 to 7 picks from this table starting at "So. "; any other value adds no
    // weekday.
    static const char* const weekdays[] = {"So. ", "Mo. ", "Di. ", "Mi. ", "Do. ", "Fr. ", "Sa. "};
    const int dayOfWeek = date.dayOfWeek();
    // Appended, not inserted in front: GCC 12 takes an insert at the front of a new string for
    // an overlapping copy (-Wrestrict, -Wstringop-overflow).
    const auto twoDigits = [](int n) {
        std::string digits = n < 10 ? "0" : "";
        digits += std::to_string(n);
        return digits;
    };
    // Day and month are padded to two digits, but hour and minute are not: day 5, month 3, hour 9
    // and minute 5 give "05.03.<year> 9:5 Uhr" after the weekday.
    text = std::string(dayOfWeek >= 1 && dayOfWeek <= 7 ? weekdays[dayOfWeek - 1] : "") + twoDigits(date.day()) + "."
           + twoDigits(date.month()) + "." + std::to_string(date.year()) + " " + std::to_string(date.hour()) + ":"
           + std::to_string(date.minute()) + " Uhr";
    // Always true; the result is in text.
    return true;
}
