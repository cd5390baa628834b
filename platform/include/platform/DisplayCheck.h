#pragma once
// Whether a program can make its QApplication: without a display Qt ends the process with an
// English fatal message ("no Qt platform plugin could be initialized") and a core dump. A
// program checks first (missingDisplay) and says why in its own words; what only the attempt
// shows (a DISPLAY with no server behind it, a platform plugin that cannot start) is caught while
// a FatalGuard lives.

#include <functional>
#include <string>
#include <vector>

namespace platform {

class DisplayCheck {
public:
    // Why Qt would find no display for these arguments (the program's, Qt's options still in)
    // and this environment, in German without a final full stop; empty when it would find one
    // or leaves that to the attempt. A platform named by "-platform" or QT_QPA_PLATFORM is left
    // to the attempt (offscreen, minimal, vnc ... need no display); else Qt takes X11, which
    // needs DISPLAY (or "-display"), or Wayland, which needs WAYLAND_DISPLAY.
    static std::string missingDisplay(const std::vector<std::string>& arguments);

    // The reason when the platform could not be started: the platform named, else the display
    // of X11 or Wayland that could not be reached (German, without a final full stop).
    static std::string failedPlatform(const std::vector<std::string>& arguments);

    // While it lives, Qt's fatal end for lack of a platform plugin calls tell with the reason
    // (failedPlatform) and ends the process with exitCode; Qt's own notes on the platform
    // plugins of that attempt are dropped then, and passed on when the guard ends. One at a
    // time, on the thread that makes the application.
    class FatalGuard {
    public:
        FatalGuard(const std::vector<std::string>& arguments, std::function<void(const std::string&)> tell,
                   int exitCode);
        ~FatalGuard();
        FatalGuard(const FatalGuard&) = delete;
        FatalGuard& operator=(const FatalGuard&) = delete;
    };
};

} // namespace platform
