// Layoutor's exports. Each runs its work on the GUI thread (a worker waits for it there), so
// records on the caller's stack stay valid; before the initialisation every export but the
// pause reports false (-1 for the state).
#include "Layoutor.h"

#include "CKel_Cursor1.h"
#include "CLayoutorApp.h"
#include "CLayoutorBreakDlg.h"
#include "CLayoutorMainWnd.h"
#include "CLayoutorMeasureMDI.h"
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

// The automatic design is not built yet.
bool Layoutor_DesignUserInterface_Auto(CLayoutor_PARAMETERS*)
{
    return false;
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

// Moving register pages belongs to the automatic design, which is not built yet.
bool Layoutor_MoveTabRegister(const char*, const char*, int)
{
    return false;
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
