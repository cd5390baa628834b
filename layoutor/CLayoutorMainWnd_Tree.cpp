// The window tree: built from the element list through the element libraries, destroyed again.
#include "CLayoutorApp.h"
#include "CLayoutorBreakDlg.h"
#include "CLayoutorMainWnd.h"
#include "Dialdeck.h"
#include "Plotwerk.h"
#include "Tafelix.h"
#include "platform/Trace.h"
#include "platform/WindowTimers.h"

#include <string_view>

using platform::WindowHandle;

namespace {

// The texts of the message boxes and of the progress caption shown while building.
const char* const kNoProject = "Fehler!\n\nKein gültiges Projekt geladen oder Projektdateien sind unvollständig.";
const char* const kBuildCaption = "Lade User Interface - Bitte warten...";
const char* const kBuildError = "Fehler beim Erstellen des User-Interface!\n";

// The element libraries' creation exports by element type; null for an unknown type.
using CreateFn = WindowHandle (*)(WindowHandle, CLayoutor_PARAMETERS*);
// Exact, case-sensitive matches; TAFELIX and TAFELIX_REGISTER both go to Tafelix, each to its own
// export.
CreateFn creatorOf(std::string_view type)
{
    if (type == "TAFELIX")
        return &Tafelix_CreateWindow;
    if (type == "TAFELIX_REGISTER")
        return &Tafelix_CreateTabRegister;
    if (type == "DIALDECK")
        return &Dialdeck_CreateWindow;
    if (type == "PLOTWERK")
        return &Plotwerk_CreateWindow;
    return nullptr;
}

// The nineteen style numbers that an element takes from the blocks while it holds -1.
int CLayoutor_PARAMETERS::* const kStyles[] = {
    &CLayoutor_PARAMETERS::nArrangement, &CLayoutor_PARAMETERS::nGraficElementNo,
    &CLayoutor_PARAMETERS::nVisible,     &CLayoutor_PARAMETERS::nTitle,
    &CLayoutor_PARAMETERS::nFrame,       &CLayoutor_PARAMETERS::nSysMenue,
    &CLayoutor_PARAMETERS::nRegisterPos, &CLayoutor_PARAMETERS::nC1InVisible,
    &CLayoutor_PARAMETERS::nC1InStyle,   &CLayoutor_PARAMETERS::nC1OutVisible,
    &CLayoutor_PARAMETERS::nC1OutStyle,  &CLayoutor_PARAMETERS::nC2InVisible,
    &CLayoutor_PARAMETERS::nC2InStyle,   &CLayoutor_PARAMETERS::nC2OutVisible,
    &CLayoutor_PARAMETERS::nC2OutStyle,  &CLayoutor_PARAMETERS::nC3InVisible,
    &CLayoutor_PARAMETERS::nC3InStyle,   &CLayoutor_PARAMETERS::nC3OutVisible,
    &CLayoutor_PARAMETERS::nC3OutStyle,
};

} // namespace

// Reads the element of the entry, completes it from the blocks and its data-properties row and
// creates its window under its parent. False when any step fails.
bool CLayoutorMainWnd::createElementWindow(SctLayoutor_PARAMETERS& entry)
{
    // The project block is merged first, so its style numbers win. The host block fills only what
    // is still -1: for nFrame -1, project 2 and host 0, the element gets 2. The windows and names
    // always end up as the host block's, because the second merge copies them.
    CLayoutorApp& app = CLayoutorApp::instance();
    CLayoutor_PARAMETERS record;
    const std::string objektId = entry.chObjektID.str();
    if (!app.UserInterfaceFile().ReadWriteSingleFile(true, true, &record, true, objektId, 0))
        return false;
    MergeHostParameters(ProjectBlockChoice, record);
    MergeHostParameters(HostBlockChoice, record);
    // Only elements with a positive Parameter-ID have a data-properties row to read.
    if (record.nParameterID > 0
        && !app.DataPropertiesFile().ReadDataSet(true, true, &record, record.nParameterID, 0))
        return false;

    WindowHandle parent;
    const CreateFn create = creatorOf(record.chType.view());
    // A parent that is found but empty counts as failure too, and an unknown type fails before any
    // window is made.
    if (!app.FindParentWindow(parent, objektId) || !parent || !create) {
        PLATFORM_TRACE("Layoutor: Element %s (Typ %s) ohne Elternfenster oder unbekannter Typ\n",
                       objektId.c_str(), record.chType.str().c_str());
        return false;
    }
    const WindowHandle window = create(parent, &record);
    if (!window) {
        PLATFORM_TRACE("Layoutor: Fenster fuer Element %s nicht erstellt\n", objektId.c_str());
        return false;
    }
    // The entry is filled only on success. The measurement lists find an element's page through
    // its pParent.
    entry.pElementWnd = window;
    entry.pParent = parent;
    return true;
}

// A stopped build leaves no window behind and no entry naming a window.
void CLayoutorMainWnd::failUserInterface()
{
    // The progress display ends before the windows go, and no entry keeps a handle to a destroyed
    // window. The pause lets posted messages be handled before the message box.
    CLayoutorApp& app = CLayoutorApp::instance();
    app.EndProgress();
    DestroyAllWindows();
    for (SctLayoutor_PARAMETERS& entry : app.ElementList()) {
        entry.pElementWnd = {};
        entry.pParent = {};
    }
    CLayoutorBreakDlg::Run();
    PLATFORM_TRACE("%s", kBuildError);
    app.ShowMessage(kBuildError);
    m_bUserInterfaceExists = false;
}

// The flag is set before the loop, so a second call during the build is refused; failUserInterface
// clears it again.
bool CLayoutorMainWnd::CreateUserInterface(CLayoutor_PARAMETERS*)
{
    CLayoutorApp& app = CLayoutorApp::instance();
    if (!m_bProjectLoaded) {
        app.ShowMessage(kNoProject);
        return false;
    }
    if (m_bUserInterfaceExists)
        return false;

    CLayoutorSpy::Pause pause(app.Spy());
    m_bUserInterfaceExists = true;
    app.BeginProgress(kBuildCaption);
    auto& list = app.ElementList();
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        // With five elements the positions are 0, 25, 50, 75 and 100; a single element sets none.
        // An empty list builds nothing and still returns true.
        if (n >= 2)
            app.SetProgress(static_cast<int>(i * 100 / (n - 1)));
        if (!createElementWindow(list[i])) {
            failUserInterface();
            return false;
        }
    }
    // The init-complete timer is armed only after a complete build.
    platform::WindowTimers::set(m_handle, IDT_INIT_COMPLETE, kTimerPeriodMs);
    app.EndProgress();
    return true;
}

void CLayoutorMainWnd::MergeHostParameters(Block block, CLayoutor_PARAMETERS& record) const
{
    CLayoutor_PARAMETERS source;
    CLayoutor_PARAMETERS::Copy(&source, block == HostBlockChoice ? &m_HostBlock : &m_ProjectBlock);
    record.pOwnerWnd = source.pOwnerWnd;
    record.pParent = source.pParent;
    record.hFrameWnd = source.hFrameWnd;
    record.hViewWnd = source.hViewWnd;
    record.chProjectName = source.chProjectName.view();
    record.chProjectFolder = source.chProjectFolder.view();
    record.chSettingsFolder = source.chSettingsFolder.view();
    for (int CLayoutor_PARAMETERS::* style : kStyles) {
        // A value of -1 means not set.
        if (record.*style == -1)
            record.*style = source.*style;
    }
}

void CLayoutorMainWnd::ClearStyles(CLayoutor_PARAMETERS& block)
{
    for (int CLayoutor_PARAMETERS::* style : kStyles)
        block.*style = -1;
}

bool CLayoutorMainWnd::DestroyAllWindows()
{
    // The first library that fails stops the rest, and m_bUserInterfaceExists then stays true.
    if (!Tafelix_DestroyAllWindows(0) || !Dialdeck_DestroyAllWindows(0) || !Plotwerk_DestroyAllWindows(0))
        return false;
    m_bUserInterfaceExists = false;
    return true;
}
