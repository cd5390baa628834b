// The exports of the chart library: the element-window family under the prefix Plotwerk_.
#include "Plotwerk.h"

#include "CPlotwerkApp.h"
#include "CPlotwerkDlg.h"

extern "C" {

// Only the parent is checked; the manager always gives the owner that receives the commands.
platform::WindowHandle Plotwerk_CreateWindow(platform::WindowHandle parent, CLayoutor_PARAMETERS* rec)
{
    // Every export hands its work to CElementWindowFamily::OnGuiThread and returns the lambda's
    // result. The lambdas capture the arguments by reference.
    return CElementWindowFamily::OnGuiThread([&] {
        // The first lambda only constructs a CPlotwerkDlg for the family. The second casts the
        // window back to CPlotwerkDlg, which holds because the first lambda made it, and creates
        // it with the same parent and record.
        return thePlotwerkApp().CreateElementWindow(
            parent, rec, /*requireOwner*/ false,
            [](CElementWindowFamily& family) -> CElementWindow* { return new CPlotwerkDlg(family); },
            [&](CElementWindow* window) { return static_cast<CPlotwerkDlg*>(window)->Create(parent, rec); });
    });
}

bool Plotwerk_SetAllWindows(CLayoutor_PARAMETERS* rec)
{
    // Unlike the child and single variants, no window handle is passed; the two leading arguments
    // are value-initialised with {}.
    return CElementWindowFamily::OnGuiThread([&] { return thePlotwerkApp().SetWindowProperties({}, {}, rec); });
}

bool Plotwerk_SetAllChildWindows(platform::WindowHandle parent, CLayoutor_PARAMETERS* rec)
{
    // Only the children of parent receive the record.
    return CElementWindowFamily::OnGuiThread(
        [&] { return thePlotwerkApp().SetChildWindows(parent, rec); });
}

bool Plotwerk_SetSingleWindow(platform::WindowHandle window, CLayoutor_PARAMETERS* rec)
{
    return CElementWindowFamily::OnGuiThread(
        [&] { return thePlotwerkApp().SetSingleWindow(window, rec); });
}

bool Plotwerk_OnActiveBoardChanged(platform::WindowHandle parent, CLayoutor_PARAMETERS* rec)
{
    // The parent and record are handed on unchanged; the application object decides what a board
    // change does to the windows.
    return CElementWindowFamily::OnGuiThread([&] { return thePlotwerkApp().OnActiveBoardChanged(parent, rec); });
}

bool Plotwerk_DestroyAllWindows(int)
{
    // The ignored int is not forwarded. Destruction runs on the GUI thread like every other
    // export.
    return CElementWindowFamily::OnGuiThread([] { return thePlotwerkApp().DestroyAllWindows(); });
}

bool Plotwerk_DestroyAllChildWindows(platform::WindowHandle parent, int)
{
    return CElementWindowFamily::OnGuiThread([&] { return thePlotwerkApp().DestroyChildWindows(parent); });
}

bool Plotwerk_DestroySingleWindow(platform::WindowHandle window, int)
{
    return CElementWindowFamily::OnGuiThread([&] { return thePlotwerkApp().DestroySingleWindow(window); });
}

// Takes no record and no handle; only the application object's state changes.
bool Plotwerk_SetInitComplete()
{
    return CElementWindowFamily::OnGuiThread([] { return thePlotwerkApp().SetInitComplete(); });
}

} // extern "C"
