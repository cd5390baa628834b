#pragma once
// The enabling rules of every command of the main menu and toolbar, in one place. The frame
// runs them whenever a job starts or ends, a project opens or closes, or the user interface
// is shown or hidden.

struct ShellState {
    bool projectOpen = false;
    bool jobBusy = false;
    // Layoutor_GetUserInterfaceState: -1 no element list, 0 hidden, 1 shown.
    int userInterfaceState = -1;
};

struct CommandStatus {
    bool enabled = false;
    bool checked = false;
};

class CommandEnabling {
public:
    // What the rule of the command allows in this state. Commands without a rule of their
    // own (toolbar and status bar, exit, help, about) are always enabled.
    static CommandStatus statusOf(int commandId, const ShellState& state);
    // The entries of the recent-file list.
    static bool recentFilesEnabled(const ShellState& state);
};
