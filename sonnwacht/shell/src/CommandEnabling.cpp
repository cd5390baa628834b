#include "sonnwacht/shell/CommandEnabling.h"

#include "sonnwacht/shell/CommandIds.h"

using namespace cmd;

// Returns the enabled flag and a second flag for a command. The second flag is true only for
// ID_VIEW_USERINTERFACE in user-interface state 1. Ids not listed are always enabled.
CommandStatus CommandEnabling::statusOf(int commandId, const ShellState& state)
{
    const bool idle = !state.jobBusy;
    const bool withProject = state.projectOpen && idle;
    // Printing needs no running job and a user-interface state other than 1, which includes -1.
    const bool interfaceHidden = state.userInterfaceState != 1 && idle;
    switch (commandId) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
        return {idle, false};
    case ID_FILE_CLOSEPROJECT:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_UPDATE_DAILYFILES:
    case ID_UPDATE_DAILYYIELD:
    case ID_LOGGER_STARTPAGE:
    case ID_EXTRAS_RECALC_YIELDFILES:
    case ID_EXTRAS_METERADJUST_INSERT:
    case ID_EXTRAS_METERADJUST_REMOVE:
    case ID_EXTRAS_SETTINGS:
        return {withProject, false};
    case ID_FILE_PRINT:
    case ID_FILE_PAGEPREVIEW:
    case ID_FILE_PRINT_SETUP:
        return {interfaceHidden, false};
    case ID_VIEW_USERINTERFACE:
        // Enabled with an open project, no job and a state other than -1.
        return {state.userInterfaceState != -1 && withProject, state.userInterfaceState == 1};
    default:
        return {true, false};
    }
}

bool CommandEnabling::recentFilesEnabled(const ShellState& state)
{
    return !state.jobBusy;
}
