#pragma once
// SIGTERM and SIGINT end the program as "&Beenden" does: the signal handler only writes one
// byte into a pipe; the event loop reads it, closes open dialogs and then the main window.

#include <functional>

class ShutdownSignals {
public:
    // Installs the handlers; onSignal runs on the GUI thread for each signal that arrives.
    // Call once, after the QApplication exists. False when the pipe cannot be made.
    static bool install(std::function<void()> onSignal);
    // Closes every modal dialog, then runs close (the main window's close).
    static void closeDialogsThen(const std::function<void()>& close);
};
