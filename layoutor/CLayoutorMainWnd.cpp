/*
 * Runs Layoutor's hidden main window: the constructor routes the element libraries' messages and
 * the timer ticks to handlers, and the project methods open, close and show the user interface.
 * OpenNewProject closes the old project, resets both blocks, reads the description files, builds
 * the element list and the windows and then starts measuring. A board change stops measuring and
 * arms a restart timer, and both timers act only on a tick with no board change since the previous
 * tick. The BufferingIndicator calls nest as a stack: each begin pushes what it changed and the
 * matching end puts it back.
 */
#include "CLayoutorMainWnd.h"

#include "CKel_Cursor1.h"
#include "CLayoutorApp.h"
#include "CLayoutorBreakDlg.h"
#include "CLayoutorMeasureMDI.h"
#include "CLayoutorProgressWnd.h"
#include "Dialdeck.h"
#include "Plotwerk.h"
#include "Tafelix.h"
#include "platform/MessageMap.h"
#include "platform/WindowTimers.h"

#include <QWidget>

#include <optional>

using platform::WindowHandle;

CLayoutorMainWnd::CLayoutorMainWnd()
{
    setObjectName(QStringLiteral("CLayoutorMainWnd"));
    // Timers are set on this handle, and the message map below dispatches what arrives for this
    // object.
    m_handle = WindowHandle::of(this);
    auto* map = new platform::MessageMap(this);
    // Either handle may be empty; OnActiveBoardChanged skips an empty side.
    map->on(WM_TAFELIX_BOARD_CHANGED, [this](platform::WParam w, platform::LParam l) {
        return OnActiveBoardChanged(WindowHandle::fromParam(w), WindowHandle::fromParam(l));
    });
    map->on(WM_TAFELIX_WINDOW_DESTROYED, [this](platform::WParam, platform::LParam l) {
        return OnBoardDestroyed(WindowHandle::fromParam(l));
    });
    map->on(WM_PLOTWERK_COMMAND, [this](platform::WParam w, platform::LParam l) { return OnChartCommand(w, l); });
    // The timer id arrives in wParam; OnTimer tells the two debounce timers apart by it.
    map->on(platform::WM_TIMER, [this](platform::WParam w, platform::LParam) {
        OnTimer(static_cast<std::uintptr_t>(w));
    });
}

CLayoutorMainWnd::~CLayoutorMainWnd() = default;

// Only the names and folders are cleared; the windows and style numbers stay in the block.
void CLayoutorMainWnd::clearProjectNames(CLayoutor_PARAMETERS& block)
{
    block.chProjectName = "";
    block.chProjectFolder = "";
    block.chSettingsFolder = "";
}

// Reads the data-properties file and the three user-interface files (each loaded into its
// buffer on first use); the program-wide styles go into the host block, the project-wide ones
// into the project block.
bool CLayoutorMainWnd::loadDescriptionFiles()
{
    CLayoutorApp& app = CLayoutorApp::instance();
    layoutor::CUserInterfaceFile& ui = app.UserInterfaceFile();
    CLayoutor_PARAMETERS scratch;
    // The && chain stops at the first failing read. The first four reads land in scratch, which is
    // dropped; only the last two fill blocks this window keeps.
    return app.DataPropertiesFile().ReadDataSet(true, false, &scratch, 0, 1)
        && ui.ReadWritePrgFile(true, true, &scratch)
        && ui.ReadWritePjtFile(true, true, &scratch)
        && ui.ReadWriteSingleFile(true, true, &scratch, false, "", 1)
        && ui.ReadWritePrgFile(true, true, &m_HostBlock)
        && ui.ReadWritePjtFile(true, true, &m_ProjectBlock);
}

bool CLayoutorMainWnd::OpenNewProject(const CLayoutor_PARAMETERS* p)
{
    if (!p)
        return false;
    CLayoutorApp& app = CLayoutorApp::instance();
    // The pause lasts until return, early failures included.
    CLayoutorSpy::Pause pause(app.Spy());
    if (!CloseProject())
        return false;

    // A style that the new project's files leave out must not stay from the project before.
    for (CLayoutor_PARAMETERS* block : {&m_HostBlock, &m_ProjectBlock}) {
        ClearStyles(*block);
        block->chProjectName = p->chProjectName.view();
        block->chProjectFolder = p->chProjectFolder.view();
        block->chSettingsFolder = p->chSettingsFolder.view();
    }
    m_ProjectBlock.bUseMdiServer = p->bUseMdiServer;
    // Both blocks hold the new names before any description file is read.
    app.Locations().SetBlocks(&m_HostBlock, &m_ProjectBlock);

    // Every element is read twice below (list, then window), with its data-properties row;
    // right after job 5 both files are too young for their buffers.
    const layoutor::CUserInterfaceFile::YoungFileHold hold(app.UserInterfaceFile());
    const layoutor::CDataPropertiesFile::YoungFileHold rowsHold(app.DataPropertiesFile());
    bool ok = loadDescriptionFiles();
    if (ok && p->bCreateUserInterface)
        ok = app.InitProject();
    // Set before CreateUserInterface, which refuses with a message while no project is loaded.
    if (ok)
        m_bProjectLoaded = true;
    bool mdiConnected = false;
    // If bUseMdiServer is set but InitMdiServer fails, the project still opens and returns true;
    // measuring is just not started.
    if (ok && p->bUseMdiServer)
        mdiConnected = app.MeasureWnd()->InitMdiServer();
    if (ok && p->bCreateUserInterface)
        ok = CreateUserInterface(nullptr);
    if (ok && mdiConnected && p->bUseMdiServer)
        app.MeasureWnd()->StartStopMeasure(true);
    return ok;
}

// Measuring stops before the windows go, so no measurement cycle runs on windows being destroyed.
// The pause then lets posted messages be handled before the list is cleared. Everything is reset
// even when destroying fails; only the return value reports that.
bool CLayoutorMainWnd::CloseProject()
{
    CLayoutorApp& app = CLayoutorApp::instance();
    app.MeasureWnd()->StartStopMeasure(false);
    app.MeasureWnd()->ResetMdiServer();

    const bool destroyed = DestroyAllWindows();
    CLayoutorBreakDlg::Run();

    app.ElementList().clear();
    app.MeasureWnd()->ClearMeasureLists();
    m_bUserInterfaceExists = false;
    // A newly built user interface starts as shown.
    m_bUserInterfaceShown = true;
    clearProjectNames(m_HostBlock);
    clearProjectNames(m_ProjectBlock);
    app.Locations().SetBlocks(&m_HostBlock, nullptr);
    m_bProjectLoaded = false;
    return destroyed;
}

// Showing and hiding are sent as a board change of the project block's parent window. Asking for
// the state it already has returns false and changes nothing.
bool CLayoutorMainWnd::ShowUserInterface(bool show, int)
{
    if (!m_bUserInterfaceExists)
        return false;
    const WindowHandle host = m_ProjectBlock.pParent;
    if (show && !m_bUserInterfaceShown) {
        m_bUserInterfaceShown = true;
        OnActiveBoardChanged({}, host);
        return true;
    }
    if (!show && m_bUserInterfaceShown) {
        m_bUserInterfaceShown = false;
        OnActiveBoardChanged(host, {});
        return true;
    }
    return false;
}

int CLayoutorMainWnd::GetUserInterfaceState() const
{
    const auto& list = CLayoutorApp::instance().ElementList();
    if (list.empty())
        return -1;
    // Only the first element's window decides the state.
    const QWidget* first = list.front().pElementWnd.widget();
    return first && first->isVisible() ? 1 : 0;
}

// Returns true when any entry has the Parameter-ID, even if none of them has a window; false for a
// null block or an unknown id.
bool CLayoutorMainWnd::SetPlotwerkWindows(int nParameterID, CLayoutor_PARAMETERS* p)
{
    if (!p)
        return false;
    // The windows as the list holds them now (a window may change the list), without copying
    // the whole list for every chart.
    bool found = false;
    std::vector<WindowHandle> windows;
    for (const SctLayoutor_PARAMETERS& entry : CLayoutorApp::instance().ElementList()) {
        if (entry.nParameterID != nParameterID)
            continue;
        found = true;
        if (entry.pElementWnd)
            windows.push_back(entry.pElementWnd);
    }
    // A chart window may write into the caller's grid: each chart starts from the caller's data.
    std::optional<layoutor::StringGrid> original;
    // With three charts, each starts from the original grid, and afterwards the caller's grid
    // holds what the last chart wrote.
    if (p->pSafeArray && !windows.empty())
        original = *p->pSafeArray;
    for (const WindowHandle& window : windows) {
        if (original)
            *p->pSafeArray = *original;
        Plotwerk_SetSingleWindow(window, p);
    }
    return found;
}

// Both change flags are set, so neither timer acts on its next tick. Example: a change at 0 ms
// stops measuring and arms the 100 ms timer, and a second change comes at 30 ms. The tick at 100
// ms finds the flag set and clears it; the tick at 200 ms finds no change and restarts measuring.
// While a restart is pending, further changes only set the flag.
platform::LResult CLayoutorMainWnd::OnActiveBoardChanged(WindowHandle left, WindowHandle shown)
{
    m_bInitBoardChanged = true;
    m_bRestartBoardChanged = true;
    CLayoutorMeasureMDI* measure = CLayoutorApp::instance().MeasureWnd();
    if (!m_bRestartPending && measure->IsMeasuring()) {
        measure->m_bWasMeasuring = true;
        measure->StartStopMeasure(false);
        platform::WindowTimers::set(m_handle, IDT_MEASURE_RESTART, kTimerPeriodMs);
        m_bRestartPending = true;
    }
    // Each library gets its own block in which only nVisible is set.
    const auto tell = [](WindowHandle page, int visible) {
        if (!page)
            return;
        CLayoutor_PARAMETERS boards;
        boards.nVisible = visible;
        Tafelix_OnActiveBoardChanged(page, &boards);
        CLayoutor_PARAMETERS panels;
        panels.nVisible = visible;
        Dialdeck_OnActiveBoardChanged(page, &panels);
        CLayoutor_PARAMETERS charts;
        charts.nVisible = visible;
        Plotwerk_OnActiveBoardChanged(page, &charts);
    };
    // The left page's entries leave the measurement lists before the shown page's entries join
    // them.
    if (left) {
        tell(left, 0);
        measure->RemoveBoardParameters(left);
    }
    if (shown) {
        tell(shown, 1);
        measure->AddBoardParameters(shown);
    }
    return 0;
}

// Only the Dialdeck and Plotwerk child windows under that window are destroyed here.
platform::LResult CLayoutorMainWnd::OnBoardDestroyed(WindowHandle window)
{
    if (window) {
        Dialdeck_DestroyAllChildWindows(window, 0);
        Plotwerk_DestroyAllChildWindows(window, 0);
    }
    return 0;
}

// Posted, not sent: this returns before the host handles it; without a host window the command is
// dropped.
platform::LResult CLayoutorMainWnd::OnChartCommand(platform::WParam wParam, platform::LParam lParam)
{
    if (m_HostBlock.pParent)
        platform::postMessage(m_HostBlock.pParent, WM_PLOTWERK_COMMAND, wParam, lParam);
    return 0;
}

// The init timer is armed by CreateUserInterface. Since the flag starts true, the first tick after
// the first build only clears it, and the second quiet tick (at 200 ms) kills the timer and tells
// all three libraries that init is complete.
void CLayoutorMainWnd::OnTimer(std::uintptr_t id)
{
    if (id == IDT_INIT_COMPLETE) {
        if (!m_bInitBoardChanged) {
            platform::WindowTimers::kill(m_handle, IDT_INIT_COMPLETE);
            Tafelix_SetInitComplete();
            Dialdeck_SetInitComplete();
            Plotwerk_SetInitComplete();
        }
        m_bInitBoardChanged = false;
    } else if (id == IDT_MEASURE_RESTART) {
        if (!m_bRestartBoardChanged) {
            platform::WindowTimers::kill(m_handle, IDT_MEASURE_RESTART);
            // Clearing this lets the next board change stop measuring and arm the timer again.
            m_bRestartPending = false;
            CLayoutorMeasureMDI* measure = CLayoutorApp::instance().MeasureWnd();
            if (measure->m_bWasMeasuring)
                measure->StartStopMeasure(true);
        }
        m_bRestartBoardChanged = false;
    }
}

// What is changed here is recorded for end(): the hook is turned off, the shared progress window
// is hidden and, with showProgress, a wait cursor and a temporary progress window are shown. If
// that window can't be created, the wait cursor still stays on.
void CLayoutorMainWnd::begin(const std::string& caption, bool showProgress)
{
    CLayoutorApp& app = CLayoutorApp::instance();
    Buffering state;
    state.bHookWasOn = app.Spy().IsOn();
    app.Spy().SetHookState(false);
    if (CLayoutorProgressWnd* progress = app.ProgressWnd()) {
        state.bProgressWasShown = progress->isVisible();
        progress->hide();
    }
    if (showProgress) {
        if (app.Cursor()) {
            app.Cursor()->PushWait();
            state.bWaitCursor = true;
        }
        auto* temporary = new CLayoutorProgressWnd;
        if (temporary->Create(m_HostBlock.pParent)) {
            temporary->ShowNow(caption);
            state.pProgress = temporary;
        } else {
            delete temporary;
        }
    }
    m_Buffering.push_back(state);
}

// Only the innermost display's temporary window moves; without one, the position is ignored.
void CLayoutorMainWnd::setPosition(int percent)
{
    if (!m_Buffering.empty() && m_Buffering.back().pProgress)
        m_Buffering.back().pProgress->SetPosition(percent);
}

// An end without a begin does nothing. With begin, begin, end, end, the inner end puts the hook
// back to off, as the outer begin left it, and the outer end restores the hook's first state.
void CLayoutorMainWnd::end()
{
    if (m_Buffering.empty())
        return;
    // Copied before pop_back, which destroys the element.
    const Buffering state = m_Buffering.back();
    m_Buffering.pop_back();
    CLayoutorApp& app = CLayoutorApp::instance();
    if (state.pProgress)
        state.pProgress->destroyWindow();
    if (state.bWaitCursor && app.Cursor())
        app.Cursor()->PopWait();
    if (state.bProgressWasShown && app.ProgressWnd())
        app.ProgressWnd()->show();
    app.Spy().SetHookState(state.bHookWasOn);
}
