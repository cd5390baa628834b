#pragma once
// The command numbers of the main menu, the toolbar and the accelerators. The framework's
// standard commands keep their usual numbers; the program's own carry their names.

namespace cmd {

inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSEPROJECT = 32785;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PAGEPREVIEW = 32786;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_MRU_FILE1 = 57616;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_VIEW_USERINTERFACE = 32784;
inline constexpr int ID_UPDATE_DAILYFILES = 32776;
inline constexpr int ID_UPDATE_DAILYYIELD = 32772;
inline constexpr int ID_LOGGER_STARTPAGE = 32782;
inline constexpr int ID_EXTRAS_RECALC_YIELDFILES = 32777;
inline constexpr int ID_EXTRAS_METERADJUST_INSERT = 32780;
inline constexpr int ID_EXTRAS_METERADJUST_REMOVE = 32781;
inline constexpr int ID_EXTRAS_SETTINGS = 32778;
inline constexpr int ID_HELP_DOCUMENTATION = 32771;
inline constexpr int ID_HELP_OVERVIEW = 32787;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_PASTE = 57637;

// The number of entries of the recent-file list.
inline constexpr int RecentFileCount = 4;

} // namespace cmd
