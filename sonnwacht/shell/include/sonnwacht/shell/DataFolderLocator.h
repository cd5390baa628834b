#pragma once
// Where the program keeps its projects. The data folder is the working folder's path up to
// its first component named "Sonnwacht", plus "Data" (".../Sonnwacht/bin" gives
// ".../Sonnwacht/Data"). When the working folder has no such component the program's own
// folder is tried the same way, and when that has none either the per-user data folder
// "$XDG_DATA_HOME/Sonnwacht/Data" is used and the user is told where the projects go.

#include <string>

struct DataFolderChoice {
    // The folder that holds "Background.htm" and "Dokumentation".
    std::string workingFolder;
    // Without a trailing "/".
    std::string dataFolder;
    // Empty, or the message that names the per-user data folder.
    std::string notice;
};

class DataFolderLocator {
public:
    static constexpr const char* ProgramComponent = "Sonnwacht";

    // Chooses the folders; creates nothing. A data folder that others could change (inside a
    // folder everyone may write to and that is not the user's, see
    // platform::Paths::isInFolderOfOthers) or none at all gives an empty data folder and the
    // message that says why.
    static DataFolderChoice choose(const std::string& workingFolder, const std::string& programFolder,
                                   const std::string& userDataHome);
    // "$XDG_DATA_HOME", else "<home>/.local/share" with the home of platform::Paths::homeFolder
    // ($HOME, else the passwd entry's); empty without a home.
    static std::string userDataHome();
    // Creates the data folder and its "Projekte" folder (existing folders are no error).
    static bool createFolders(const std::string& dataFolder);
};
