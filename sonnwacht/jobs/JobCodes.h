#pragma once
// The shell's worker jobs.

inline constexpr int JOB_FETCH_DAILYFILES = 1;
inline constexpr int JOB_RECALC_YIELDFILES = 2;
inline constexpr int JOB_METERADJUST_INSERT = 3;
inline constexpr int JOB_METERADJUST_REMOVE = 4;
inline constexpr int JOB_DESIGN_USERINTERFACE = 5;

// Posted to the view after the automatic layout: wParam 0, lParam 1.
inline constexpr unsigned WM_REOPEN_PROJECT = 0x0400 + 15; // 1039
