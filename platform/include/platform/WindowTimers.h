#pragma once
// Timers by (window, id), as the windows of the original platform know them: each tick
// delivers WM_TIMER with wParam = id to the window's handlers (MessageMap or
// OverlayWindow::windowMessage). Periods below 10 ms run at 10 ms. Setting a running timer
// again restarts it with the new period. A timer of a dead window stops at its next tick.
//
// Usage:
//   platform::WindowTimers::set(handle, 99, 100);   // true when armed
//   platform::WindowTimers::kill(handle, 99);       // true when it was running
// Callable from any thread; the timers themselves run on the GUI thread.

#include "platform/WindowHandle.h"

#include <cstdint>

namespace platform {

class WindowTimers {
public:
    static constexpr int minimumPeriodMs = 10;

    static bool set(WindowHandle window, std::uintptr_t id, int periodMs);
    static bool kill(WindowHandle window, std::uintptr_t id);
    static bool isRunning(WindowHandle window, std::uintptr_t id);
    // The period the timer runs at (after the minimum); 0 when it is not running.
    static int period(WindowHandle window, std::uintptr_t id);
};

} // namespace platform
