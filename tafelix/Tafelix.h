#pragma once
// Tafelix: boards (a window filled by one tab control) and their register pages, with the
// element-window family of exports. Every export may be called from any thread; its work runs
// on the GUI thread. Bool results are one byte (1 true, 0 false).
//
// Messages posted to the owner window (Layoutor's main window):
//   WM_TAFELIX_BOARD_CHANGED    wParam: page left (handle) or 0, lParam: page now shown or 0
//   WM_TAFELIX_WINDOW_DESTROYED wParam: 0, lParam: the destroyed board or page (a dead handle)
// Handles travel as WindowHandle::toParam(); read them back with WindowHandle::fromParam().

#include "CLayoutor_PARAMETERS.h"
#include "platform/WindowHandle.h"
#include "platform/WindowMessage.h"

inline constexpr unsigned WM_TAFELIX_BOARD_CHANGED = platform::WM_USER + 5;    // 1029
inline constexpr unsigned WM_TAFELIX_WINDOW_DESTROYED = platform::WM_USER + 7; // 1031

extern "C" {

// A new board on parent, hidden until Tafelix_SetInitComplete; null when parent or the
// record's pOwnerWnd is null or the window cannot be created.
platform::WindowHandle Tafelix_CreateWindow(platform::WindowHandle parent, CLayoutor_PARAMETERS* rec);
// A new register page on a listed board at rec->nRegisterPos (the effective position is
// written back); null for a window that is not a listed board.
platform::WindowHandle Tafelix_CreateTabRegister(platform::WindowHandle board, CLayoutor_PARAMETERS* rec);
bool Tafelix_SetAllWindows(CLayoutor_PARAMETERS* rec);
bool Tafelix_SetAllChildWindows(platform::WindowHandle parent, CLayoutor_PARAMETERS* rec);
bool Tafelix_SetSingleWindow(platform::WindowHandle window, CLayoutor_PARAMETERS* rec);
// rec->nVisible 0: the page parent was left; 1: it is shown.
bool Tafelix_OnActiveBoardChanged(platform::WindowHandle parent, CLayoutor_PARAMETERS* rec);
// The integer argument is not read.
bool Tafelix_DestroyAllWindows(int unused);
bool Tafelix_DestroyAllChildWindows(platform::WindowHandle parent, int unused);
bool Tafelix_DestroySingleWindow(platform::WindowHandle window, int unused);
bool Tafelix_SetInitComplete();

} // extern "C"
