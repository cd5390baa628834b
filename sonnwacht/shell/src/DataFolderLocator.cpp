#include "sonnwacht/shell/DataFolderLocator.h"

#include "platform/Paths.h"

#include <cstdlib>

DataFolderChoice DataFolderLocator::choose(const std::string& workingFolder, const std::string& programFolder,
                                           const std::string& userDataHome)
{
    const std::string fromWorking = platform::Paths::dataFolderFor(workingFolder, ProgramComponent);
    if (!fromWorking.empty())
        return {workingFolder, fromWorking, {}};
    const std::string fromProgram = platform::Paths::dataFolderFor(programFolder, ProgramComponent);
    if (!fromProgram.empty())
        return {programFolder, fromProgram, {}};
    const std::string perUser =
        platform::Paths::join(platform::Paths::join(userDataHome, ProgramComponent), "Data");
    return {programFolder, perUser,
            "Der Programmordner liegt in keinem Ordner \"Sonnwacht\".\n\nDie Projekte werden im Ordner\n\n"
                + perUser + "\n\nabgelegt."};
}

std::string DataFolderLocator::userDataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return platform::Paths::join(home && *home ? home : "/tmp", ".local/share");
}

bool DataFolderLocator::createFolders(const std::string& dataFolder)
{
    return platform::Paths::createFolder(dataFolder)
        && platform::Paths::createFolder(platform::Paths::join(dataFolder, "Projekte"));
}
