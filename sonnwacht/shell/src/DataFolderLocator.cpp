/*
 * Chooses the working folder and the data folder for the projects. It first uses the folder that
 * platform::Paths::dataFolderFor finds from the working folder, then the one it finds from the
 * program folder, and otherwise a per-user Data folder under userDataHome, with a notice. Every
 * choice passes through refusedIfShared, which returns an empty data folder and an error text
 * instead when the path is not absolute or lies in a folder others may write. createFolders then
 * makes the chosen folder and its Projekte subfolder.
 */
#include "sonnwacht/shell/DataFolderLocator.h"

#include "platform/Paths.h"

#include <unistd.h>

#include <cstdlib>

namespace {

// A data folder that others could change is not used: they could plant projects, links or
// journals in it.
DataFolderChoice refusedIfShared(DataFolderChoice choice)
{
    // An empty or relative path counts as having no home folder. The result keeps the working
    // folder but has no data folder.
    if (choice.dataFolder.empty() || choice.dataFolder.front() != '/') {
        return {choice.workingFolder, {},
                "Fehler!\n\nFür die Projekte gibt es keinen Datenordner: weder HOME noch der Eintrag des Benutzers "
                "nennen einen Heimatordner."};
    }
    if (platform::Paths::isInFolderOfOthers(choice.dataFolder, ::getuid())) {
        return {choice.workingFolder, {},
                "Fehler!\n\nDer Datenordner\n\n" + choice.dataFolder
                    + "\n\nliegt in einem Ordner, in dem auch andere Benutzer schreiben dürfen, und wird nicht "
                      "verwendet."};
    }
    return choice;
}

} // namespace

DataFolderChoice DataFolderLocator::choose(const std::string& workingFolder, const std::string& programFolder,
                                           const std::string& userDataHome)
{
    const std::string fromWorking = platform::Paths::dataFolderFor(workingFolder, ProgramComponent);
    if (!fromWorking.empty())
        return refusedIfShared({workingFolder, fromWorking, {}});
    const std::string fromProgram = platform::Paths::dataFolderFor(programFolder, ProgramComponent);
    if (!fromProgram.empty())
        return refusedIfShared({programFolder, fromProgram, {}});
    // Without a user data home, the empty data folder is turned into the error by
    // refusedIfShared's first check.
    if (userDataHome.empty())
        return refusedIfShared({programFolder, {}, {}});
    // userDataHome is joined with ProgramComponent and then Data.
    const std::string perUser =
        platform::Paths::join(platform::Paths::join(userDataHome, ProgramComponent), "Data");
    return refusedIfShared({programFolder, perUser,
                            "Der Programmordner liegt in keinem Ordner \"Sonnwacht\".\n\nDie Projekte werden im Ordner\n\n"
                                + perUser + "\n\nabgelegt."});
}

std::string DataFolderLocator::userDataHome()
{
    // XDG_DATA_HOME is used only when it holds an absolute path. An empty or relative value falls
    // back to the home folder.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    // Without HOME the passwd entry's home, never a shared folder such as /tmp.
    const std::string home = platform::Paths::homeFolder();
    return home.empty() ? std::string() : platform::Paths::join(home, ".local/share");
}

bool DataFolderLocator::createFolders(const std::string& dataFolder)
{
    // Projekte is only attempted after the data folder succeeds. A failure of either step returns
    // false.
    return platform::Paths::createFolder(dataFolder)
        && platform::Paths::createFolder(platform::Paths::join(dataFolder, "Projekte"));
}
