/*
 * C-linkage entry points through which the manager creates, updates, polls and destroys panels.
 * Each call's work is handed to CElementWindowFamily's GUI-thread helpers and forwarded to the
 * application object returned by theDialdeckApp(), which keeps the panel list. Creation passes
 * that object two callbacks: one constructs a CDialdeckDlg, the other runs its Create. The value
 * calls first look the panel up by its handle.
 */
#include "Dialdeck.h"

#include "CDialdeckApp.h"
#include "CDialdeckDlg.h"

using platform::WindowHandle;

namespace {

// The result of fn is passed back to the caller unchanged.
template <typename F>
auto onGui(F&& fn)
{
    return CElementWindowFamily::OnGuiThread(std::forward<F>(fn));
}

} // namespace

extern "C" {

WindowHandle Dialdeck_CreateWindow(WindowHandle parent, CLayoutor_PARAMETERS* rec)
{
    return onGui([&] {
        // requireOwner is true, so creation depends on the record's owner. The factory builds the
        // panel for the family, and the second callback runs Create with the same parent and
        // record.
        return theDialdeckApp().CreateElementWindow(
            parent, rec, /*requireOwner*/ true,
            [](CElementWindowFamily& family) { return new CDialdeckDlg(family); },
            [&](CElementWindow* window) { return static_cast<CDialdeckDlg*>(window)->Create(parent, rec); });
    });
}

bool Dialdeck_SetAllWindows(CLayoutor_PARAMETERS* rec)
{
    return onGui([&] { return theDialdeckApp().SetWindowProperties({}, {}, rec); });
}

bool Dialdeck_SetAllChildWindows(WindowHandle parent, CLayoutor_PARAMETERS* rec)
{
    return onGui([&] { return theDialdeckApp().SetChildWindows(parent, rec); });
}

bool Dialdeck_SetSingleWindow(WindowHandle window, CLayoutor_PARAMETERS* rec)
{
    return onGui([&] { return theDialdeckApp().SetSingleWindow(window, rec); });
}

bool Dialdeck_OnActiveBoardChanged(WindowHandle parent, CLayoutor_PARAMETERS* rec)
{
    return onGui([&] { return theDialdeckApp().OnActiveBoardChanged(parent, rec); });
}

bool Dialdeck_DestroyAllWindows(int)
{
    return onGui([] { return theDialdeckApp().DestroyAllWindows(); });
}

bool Dialdeck_DestroyAllChildWindows(WindowHandle parent, int)
{
    return onGui([&] { return theDialdeckApp().DestroyChildWindows(parent); });
}

bool Dialdeck_DestroySingleWindow(WindowHandle window, int)
{
    return onGui([&] { return theDialdeckApp().DestroySingleWindow(window); });
}

bool Dialdeck_SetInitComplete()
{
    return onGui([] { return theDialdeckApp().SetInitComplete(); });
}

bool Dialdeck_UpdateValue(WindowHandle panel, CLayoutor_PARAMETERS* rec)
{
    return onGui([&] {
        CDialdeckDlg* dlg = theDialdeckApp().FindPanel(panel);
        // Short-circuit order: an unknown handle or a null record gives false without touching the
        // panel.
        return dlg && rec && dlg->UpdateValue(*rec);
    });
}

int Dialdeck_GetValue(WindowHandle panel, CLayoutor_PARAMETERS* rec)
{
    return CElementWindowFamily::OnGuiThreadOr(-1, [&] {
        CDialdeckDlg* dlg = theDialdeckApp().FindPanel(panel);
        // The same -1 is used as the fallback value given to OnGuiThreadOr.
        if (!dlg)
            return -1;
        // A null record on a found panel returns 0, as when there is nothing to hand back.
        return rec ? dlg->GetValue(*rec) : 0;
    });
}

} // extern "C"
