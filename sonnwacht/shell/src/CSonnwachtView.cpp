#include "sonnwacht/shell/CSonnwachtView.h"

#include "sonnwacht/shell/CDlg_ProjectParameters.h"
#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CProjectFolders.h"
#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/CommandIds.h"

#include "sonnwacht/shell/CDailyYieldUpdate.h"
#include "sonnwacht/shell/CWaitDlg1.h"
#include "sonnwacht/shell/JobStatus.h"

#include "sonnwacht/data/SonnwachtContext.h"

#include "Layoutor.h"
#include "Webpane.h"

#include "platform/MessageService.h"
#include "platform/WindowTimers.h"

#include "sonnwacht/charts/CChartSet.h"
#include "sonnwacht/charts/CChart_PlantPerYearKWp.h"
#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"

#include "platform/MessageMap.h"
#include "platform/Paths.h"
#include "platform/Trace.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QUrl>

#include <algorithm>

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
    connect(this, &PageEngine::documentComplete, this, [this] { EndWaitCursor(); });
    m_handle = platform::WindowHandle::of(this);
    auto* messages = new platform::MessageMap(this);
    messages->on(cmd::WM_PLOTWERK_COMMAND,
                 [this](platform::WParam w, platform::LParam l) { return OnPlotwerkCommand(w, l); });
    messages->on(cmd::WM_REOPEN_PROJECT,
                 [this](platform::WParam w, platform::LParam l) { return OnReopenProject(w, l); });
    messages->on(WM_WEBPANE_PAGE_READY,
                 [this](platform::WParam w, platform::LParam l) { return OnWebpanePageReady(w, l); });
    messages->on(WM_WEBPANE_NAVIGATE_ERROR,
                 [this](platform::WParam w, platform::LParam l) { return OnWebpaneNavigateError(w, l); });
    messages->on(WM_WEBPANE_DOWNLOAD_CANCEL,
                 [this](platform::WParam w, platform::LParam l) { return OnWebpaneDownloadCancel(w, l); });
    messages->on(platform::WM_TIMER, [this](platform::WParam w, platform::LParam) {
        OnTimer(static_cast<int>(w));
        return platform::LResult(0);
    });
    if (CSonnwachtApp* app = CSonnwachtApp::instance())
        app->View = this;
}

CSonnwachtView::~CSonnwachtView()
{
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
    if (lParam != 1 || !app)
        return 0;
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
    app->DailyMode = false;
    app->DailyYieldUpdate->StartUpdate();
}

platform::LResult CSonnwachtView::OnWebpanePageReady(platform::WParam wParam, platform::LParam lParam)
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (wParam != platform::WParam(CDailyYieldUpdate::PAGEMSG_DAYVALUES) || !app || !app->DailyYieldUpdate)
        return 0;
    app->DailyYieldUpdate->ReadDayValues(platform::WindowHandle::fromParam(lParam));
    return 0;
}

platform::LResult CSonnwachtView::OnWebpaneNavigateError(platform::WParam wParam, platform::LParam lParam)
{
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
    if (wParam != platform::WParam(CDailyYieldUpdate::NAVERR_LOGGERPAGE) || !app)
        return 0;
    Webpane_CloseDownloadBox(frame, &record);
    if (app->DailyYieldUpdate)
        app->DailyYieldUpdate->EndUpdate();
    platform::messageBox("Fehler!\n\nVerbindung zu Sonnlog kann nicht hergestellt werden!\n\n"
                         "Bitte prüfen Sie ob die aktuelle DFÜ-Verbindung korrekt ist.");
    if (Webpane_CheckBrowserFrame(frame, &record) == 1)
        platform::postMessage(frame, platform::WM_CLOSE);
    app->CreateDataBrowser();
    CWebpane_PARAMETERS dial;
    if (Webpane_StartNetConnection_ByDialog(&dial) && app->DailyYieldUpdate)
        app->DailyYieldUpdate->StartUpdate();
    else
        Layoutor_ShowUserInterface(true, 0);
    return 0;
}

platform::LResult CSonnwachtView::OnWebpaneDownloadCancel(platform::WParam, platform::LParam lParam)
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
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
    platform::WindowTimers::set(m_handle, IDT_DAILY_UPDATE, DailyUpdatePeriodMs);
    CWaitDlg1 dialog;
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
    if (CSonnwachtApp::Today() < app->NextUpdateTime)
        return;
    KillDailyTimer();
    if (app->WaitDialog) {
        platform::postMessage(platform::WindowHandle::of(app->WaitDialog), platform::WM_CLOSE);
        app->WaitDialog = nullptr;
    }
    if (app->DailyYieldUpdate)
        app->DailyYieldUpdate->StartUpdate();
}

bool CSonnwachtView::FormatNextUpdateTime(const platform::DateTime& date, std::string& text)
{
    static const char* const weekdays[] = {"So. ", "Mo. ", "Di. ", "Mi. ", "Do. ", "Fr. ", "Sa. "};
    const int dayOfWeek = date.dayOfWeek();
    const auto twoDigits = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    text = std::string(dayOfWeek >= 1 && dayOfWeek <= 7 ? weekdays[dayOfWeek - 1] : "") + twoDigits(date.day()) + "."
           + twoDigits(date.month()) + "." + std::to_string(date.year()) + " " + std::to_string(date.hour()) + ":"
           + std::to_string(date.minute()) + " Uhr";
    return true;
}

namespace {

// The job that lays the display out automatically; its number is fixed by the job runner.
constexpr int kDesignJob = 5;
const std::string kUnused = "-1";

void requestCursor(int type)
{
    CLayoutor_PARAMETERS record;
    record.nCursorType = type;
    Layoutor_SetSystemCursor(&record);
}

void updateCommands(CSonnwachtApp& app)
{
    if (app.MainFrame)
        app.MainFrame->UpdateCommandStates();
}

// The framework's wait cursor for the length of a copy.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The address lists as the project file holds them: unused entries are "-1".
bool sameAddresses(const CProjectParameters& a, const CProjectParameters& b)
{
    const std::size_t count = std::max(a.WrAddresses.size(), b.WrAddresses.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& x = i < a.WrAddresses.size() ? a.WrAddresses[i] : kUnused;
        const std::string& y = i < b.WrAddresses.size() ? b.WrAddresses[i] : kUnused;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

int CSonnwachtView::RunDialog(CDlg_ProjectParameters& dialog)
{
    return RunSettingsDialog ? RunSettingsDialog(dialog) : dialog.exec();
}

void CSonnwachtView::OnFileNew()
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app)
        return;
    Layoutor_ShowUserInterface(false, 0);
    const CProjectParameters old = app->ProjectParameters();
    app->ProjectParameters() = CProjectParameters();
    requestCursor(1);
    CDlg_ProjectParameters dialog(app->MainFrame, app->ProjectParameters(), false, false);
    if (RunDialog(dialog) != QDialog::Accepted) {
        app->ProjectParameters() = old;
        Layoutor_ShowUserInterface(true, 0);
        updateCommands(*app);
        return;
    }
    requestCursor(2);
    const CProjectParameters created = app->ProjectParameters();
    app->CloseProject();
    app->ProjectParameters() = created;
    if (!CreateProject()) {
        requestCursor(1);
        platform::messageBox("Fehler beim Erstellen des neuen Projektes!");
        requestCursor(2);
        app->ProjectParameters() = old;
    }
    updateCommands(*app);
}

void CSonnwachtView::OnFileSaveAs()
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app)
        return;
    Layoutor_ShowUserInterface(false, 0);
    const CProjectParameters old = app->ProjectParameters();
    CDlg_ProjectParameters dialog(app->MainFrame, app->ProjectParameters(), false, true);
    // The name field starts with the placeholder; the dialog still knows the project's own name.
    dialog.SetProjectNameText(CProjectParameters().ProjectName);
    if (RunDialog(dialog) != QDialog::Accepted) {
        app->ProjectParameters() = old;
        Layoutor_ShowUserInterface(true, 0);
        updateCommands(*app);
        return;
    }
    const CProjectParameters copy = app->ProjectParameters();
    app->CloseProject();
    app->ProjectParameters() = copy;
    bool copied = false;
    {
        const WaitCursor wait;
        copied = CProjectFolders::Copy(old, copy);
    }
    if (!copied) {
        platform::messageBox("Fehler beim speichern des neuen Projektes!");
        app->ProjectParameters() = old;
        updateCommands(*app);
        return;
    }
    app->CloseProject();
    app->CreateUserInterfaceOnOpen = true;
    app->OpenDocumentFile(CProjectFile::PathOf(copy.ProjectFileName));
    updateCommands(*app);
}

void CSonnwachtView::OnExtrasSettings()
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app || !app->ProjectOpen)
        return;
    const CProjectParameters old = app->ProjectParameters();
    CDlg_ProjectParameters dialog(app->MainFrame, app->ProjectParameters(), true, false);
    if (RunDialog(dialog) != QDialog::Accepted) {
        app->ProjectParameters() = old;
        return;
    }
    CProjectParameters written = app->ProjectParameters();
    if (CProjectFile::ReadWrite(written.ProjectFileName, CProjectFile::WriteFile, &written)) {
        ApplySettings(old);
    } else {
        platform::messageBox("Fehler beim Speichern der Projektparameter!");
        app->ProjectParameters() = old;
    }
    updateCommands(*app);
}

bool CSonnwachtView::CreateProject()
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app || !CProjectFolders::Create(app->ProjectParameters()))
        return false;
    OpenWithLayout(CProjectFile::PathOf(app->ProjectParameters().ProjectFileName));
    return true;
}

void CSonnwachtView::OpenWithLayout(const std::string& path)
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    const bool needsLayout = app->ProjectParameters().ChartCount > 1;
    app->CloseProject();
    if (!needsLayout) {
        app->CreateUserInterfaceOnOpen = true;
        app->OpenDocumentFile(path);
        return;
    }
    // Opened without windows; the automatic layout reopens it from ReopenPath when it is done.
    app->CreateUserInterfaceOnOpen = false;
    app->OpenDocumentFile(path);
    app->CreateUserInterfaceOnOpen = true;
    CSonnwachtApp::ReopenPath = path;
    if (!app->StartJob || !app->StartJob(kDesignJob))
        PLATFORM_TRACE("Automatische Gestaltung nicht gestartet\n");
}

bool CSonnwachtView::ApplySettings(const CProjectParameters& old)
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (!app)
        return true;
    const CProjectParameters& now = app->ProjectParameters();
    if (old.ChartCount != now.ChartCount) {
        Layoutor_CloseProject();
        CProjectFolders::ResetUserInterfaceFiles(now);
        OpenWithLayout(CProjectFile::PathOf(now.ProjectFileName));
        return true;
    }
    const bool inverters = old.Verguetung != now.Verguetung || old.WrNumber != now.WrNumber
        || !sameAddresses(old, now);
    // A new split of the inverters over the pages or new first days move what every chart
    // shows and where its navigation ends.
    const bool bounds = old.RowsPerChart != now.RowsPerChart || !(old.DateFirstTagesfiles == now.DateFirstTagesfiles)
        || !(old.DateFirstErtragfiles == now.DateFirstErtragfiles);
    if (inverters || bounds) {
        app->RefreshCharts(true);
    } else if (old.Intervall != now.Intervall) {
        app->RefreshCharts(false);
    } else if (old.Leistung_PV_kWp != now.Leistung_PV_kWp && app->Charts) {
        app->Charts->plantPerYearKWp().ResetSetup();
        app->Charts->plantPerYearKWp().Update();
    }
    return true;
}
