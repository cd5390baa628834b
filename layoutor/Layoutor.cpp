// Layoutor's exports. Each runs its work on the GUI thread (a worker waits for it there), so
// records on the caller's stack stay valid; before the initialisation every export but the
// pause reports false (-1 for the state). The automatic design and the register move keep
// their file work on the caller's thread and reach the GUI only for what needs it.
#include "Layoutor.h"

#include "CKel_Cursor1.h"
#include "CLayoutorApp.h"
#include "CLayoutorBreakDlg.h"
#include "CLayoutorMainWnd.h"
#include "CLayoutorMeasureMDI.h"
#include "CLayoutorWizzard.h"
#include "platform/GuiBridge.h"

namespace {

// Runs fn with the main window on the GUI thread; fallback before the initialisation.
template <typename R, typename F>
R withMainWnd(R fallback, F&& fn)
{
    return platform::GuiBridge::call([&]() -> R {
        CLayoutorMainWnd* wnd = CLayoutorApp::instance().MainWnd();
        return wnd ? fn(*wnd) : fallback;
    });
}

bool isInitialised()
{
    return platform::GuiBridge::call([] { return CLayoutorApp::instance().IsInitialised(); });
}

} // namespace

bool Layoutor_InitGraficManagement(CLayoutor_PARAMETERS* rec)
{
    return platform::GuiBridge::call([&] { return CLayoutorApp::instance().InitGraficManagement(rec); });
}

bool Layoutor_OpenNewProject(CLayoutor_PARAMETERS* rec)
{
    return withMainWnd(false, [&](CLayoutorMainWnd& wnd) { return wnd.OpenNewProject(rec); });
}

bool Layoutor_CreateUserInterface(CLayoutor_PARAMETERS* rec)
{
    return withMainWnd(false, [&](CLayoutorMainWnd& wnd) { return wnd.CreateUserInterface(rec); });
}

bool Layoutor_CloseProject()
{
    return withMainWnd(false, [](CLayoutorMainWnd& wnd) { return wnd.CloseProject(); });
}

bool Layoutor_DesignUserInterface_Auto(CLayoutor_PARAMETERS* rec)
{
    if (!rec || !isInitialised())
        return false;
    CLayoutorWizzard wizard;
    wizard.SetElementsPerPage(rec->nArrangement);
    return wizard.DesignUserInterface(rec);
}

bool Layoutor_ShowUserInterface(bool show, int unused)
{
    return withMainWnd(false, [&](CLayoutorMainWnd& wnd) {
        const bool result = wnd.ShowUserInterface(show, unused);
        CLayoutorBreakDlg::Run();
        return result;
    });
}

int Layoutor_GetUserInterfaceState()
{
    return withMainWnd(-1, [](CLayoutorMainWnd& wnd) { return wnd.GetUserInterfaceState(); });
}

bool Layoutor_DoGraficBreak()
{
    CLayoutorBreakDlg::Run();
    return true;
}

bool Layoutor_StartStopMeasure(int, bool start)
{
    return withMainWnd(false, [&](CLayoutorMainWnd&) {
        return CLayoutorApp::instance().MeasureWnd()->StartStopMeasure(start);
    });
}

bool Layoutor_SetPlotwerkWindows(int nParameterID, CLayoutor_PARAMETERS* rec)
{
    return withMainWnd(false, [&](CLayoutorMainWnd& wnd) { return wnd.SetPlotwerkWindows(nParameterID, rec); });
}

bool Layoutor_InsertPropertiesDataSet(CLayoutor_PARAMETERS* rec)
{
    return withMainWnd(false, [&](CLayoutorMainWnd&) {
        CLayoutorApp& app = CLayoutorApp::instance();
        CLayoutorSpy::Pause pause(app.Spy());
        return app.DataPropertiesFile().InsertPropertiesDataSet(rec);
    });
}

bool Layoutor_MoveTabRegister(const char* chID_TabToMove, const char* chID_TabNewPosition, int unused)
{
    if (!chID_TabToMove || !chID_TabNewPosition || !isInitialised())
        return false;
    CLayoutorWizzard wizard;
    return wizard.MoveTabRegister(chID_TabToMove, chID_TabNewPosition, unused);
}

bool Layoutor_SetSystemCursor(CLayoutor_PARAMETERS* rec)
{
    return withMainWnd(false, [&](CLayoutorMainWnd&) {
        CLayoutorApp& app = CLayoutorApp::instance();
        if (app.HookNotStarted() || !rec || !app.Cursor())
            return false;
        app.Cursor()->SetCursorType(rec->nCursorType);
        CLayoutorBreakDlg::Run();
        return true;
    });
}
