#pragma once
// Dialdeck: panels of instrument controls for the user-interface manager. A panel shows one
// parameter with a label, a numeric display and a knob or an on/off button; input panels
// ("Eingabe") hand the user's value back when polled.

#include "CLayoutor_PARAMETERS.h"
#include "platform/WindowHandle.h"

// Kinds of panel (nDarstellung).
inline constexpr int PANEL_KIND_KNOB = 1;
inline constexpr int PANEL_KIND_BUTTON = 2;

extern "C" {

// Null when the parent or the record's pOwnerWnd is null.
platform::WindowHandle Dialdeck_CreateWindow(platform::WindowHandle parent, CLayoutor_PARAMETERS* rec);
bool Dialdeck_SetAllWindows(CLayoutor_PARAMETERS* rec);
bool Dialdeck_SetAllChildWindows(platform::WindowHandle parent, CLayoutor_PARAMETERS* rec);
bool Dialdeck_SetSingleWindow(platform::WindowHandle window, CLayoutor_PARAMETERS* rec);
bool Dialdeck_OnActiveBoardChanged(platform::WindowHandle parent, CLayoutor_PARAMETERS* rec);
// The int arguments are not read.
bool Dialdeck_DestroyAllWindows(int unused);
bool Dialdeck_DestroyAllChildWindows(platform::WindowHandle parent, int unused);
bool Dialdeck_DestroySingleWindow(platform::WindowHandle window, int unused);
bool Dialdeck_SetInitComplete();

// Shows the record's dValue (converted by the panel's normalisation) unless the user is
// working the panel; false when the panel is not in the list.
bool Dialdeck_UpdateValue(platform::WindowHandle panel, CLayoutor_PARAMETERS* rec);
// -1: the panel is not in the list; 0: nothing to hand back (the double is untouched);
// 1: the user's value was written to *rec->pdValue.
int Dialdeck_GetValue(platform::WindowHandle panel, CLayoutor_PARAMETERS* rec);

} // extern "C"
