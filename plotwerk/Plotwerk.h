#pragma once
// Plotwerk: chart windows for the user-interface manager. Everything a chart shows arrives as
// a record through the exports below; everything the user does leaves as one posted
// WM_PLOTWERK_COMMAND (wParam: a command code, or a picked date as minus the days since
// PLOTWERK_DATE_EPOCH; lParam: the chart's nParameterID) to the record's pOwnerWnd.

#include "CLayoutor_PARAMETERS.h"
#include "platform/DateTime.h"
#include "platform/WindowHandle.h"
#include "platform/WindowMessage.h"

inline constexpr unsigned WM_PLOTWERK_COMMAND = platform::WM_USER + 9; // 1033

inline constexpr int PLOTWERK_CMD_SELECT1 = 1;
inline constexpr int PLOTWERK_CMD_SELECT2 = 2;
inline constexpr int PLOTWERK_CMD_PREV1 = 3;
inline constexpr int PLOTWERK_CMD_PREV2 = 4;
inline constexpr int PLOTWERK_CMD_PREV3 = 5;
inline constexpr int PLOTWERK_CMD_NEXT1 = 6;
inline constexpr int PLOTWERK_CMD_NEXT2 = 7;
inline constexpr int PLOTWERK_CMD_NEXT3 = 8;
inline constexpr int PLOTWERK_CMD_PREV4 = 9;
inline constexpr int PLOTWERK_CMD_NEXT4 = 10;

// Picked dates are counted back from this day; the date picker starts there.
inline const platform::DateTime PLOTWERK_DATE_EPOCH(1700, 1, 1);

extern "C" {

platform::WindowHandle Plotwerk_CreateWindow(platform::WindowHandle parent, CLayoutor_PARAMETERS* rec);
bool Plotwerk_SetAllWindows(CLayoutor_PARAMETERS* rec);
bool Plotwerk_SetAllChildWindows(platform::WindowHandle parent, CLayoutor_PARAMETERS* rec);
bool Plotwerk_SetSingleWindow(platform::WindowHandle window, CLayoutor_PARAMETERS* rec);
bool Plotwerk_OnActiveBoardChanged(platform::WindowHandle parent, CLayoutor_PARAMETERS* rec);
// The int arguments are not read.
bool Plotwerk_DestroyAllWindows(int unused);
bool Plotwerk_DestroyAllChildWindows(platform::WindowHandle parent, int unused);
bool Plotwerk_DestroySingleWindow(platform::WindowHandle window, int unused);
bool Plotwerk_SetInitComplete();

} // extern "C"
