/*
 * Keeps the program-wide project parameters, data folder, day and held project folder in one
 * shared state, which every static method reaches through state(). Until setDataFolder has run,
 * the data folder is empty and projectPathIsUsable refuses every path. projectFolder reuses the
 * held folder only while it still matches the project's path.
 */
#include "sonnwacht/data/SonnwachtContext.h"

#include "sonnwacht/data/CProjectParameters.h"

#include "CKel_Standard1.h"

#include "platform/AtomicFileBatch.h"
#include "platform/Clock.h"
#include "platform/HeldFolder.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"

#include <optional>
#include <string_view>

namespace {

struct ContextState {
    CProjectParameters project;
    std::string dataFolder;
    std::optional<platform::DateTime> today;
    std::shared_ptr<const platform::HeldFolder> projectFolder;
};

ContextState& state()
{
    // Built on the first call, so the state exists before any method reads it, whatever the order
    // of static initialisation.
    static ContextState theState;
    return theState;
}

} // namespace

CProjectParameters& SonnwachtContext::project()
{
    return state().project;
}

const std::string& SonnwachtContext::dataFolder()
{
    return state().dataFolder;
}

void SonnwachtContext::setDataFolder(const std::string& folder)
{
    // Trailing slashes go, but a lone "/" stays: "/data//" becomes "/data", so the prefix test in
    // projectPathIsUsable compares paths without them.
    std::string cleaned = folder;
    while (cleaned.size() > 1 && cleaned.back() == '/')
        cleaned.pop_back();
    state().dataFolder = cleaned;
    // The folder that holds every project is never deleted as if it were one.
    if (cleaned.empty())
        CKel_Standard1::SetProtectedFolders({});
    else
        CKel_Standard1::SetProtectedFolders({cleaned, platform::Paths::join(cleaned, "Projekte")});
    // A link planted in a received project never carries a write out of the data folder.
    platform::AtomicFileBatch::confineLinksTo(cleaned, [](const std::string& path) {
        platform::messageBox("Fehler!\n\nDie Datei\n\n" + path
                             + "\n\nist eine symbolische Verknüpfung auf eine Datei außerhalb des Datenordners und "
                               "wird nicht überschrieben.");
    });
}

bool SonnwachtContext::projectPathIsUsable()
{
    const std::string& data = dataFolder();
    const std::string& path = project().ProjectPath;
    // The path must lie strictly below the data folder and end in "/": with data "/d", "/d/P/"
    // passes, while "/d/", "/dx/P/" and "/d/P" do not.
    if (data.empty() || data.front() != '/' || path.size() <= data.size() + 1
        || path.compare(0, data.size(), data) != 0 || path[data.size()] != '/' || path.back() != '/')
        return false;
    // Every component below the data folder names a real folder of its own.
    std::size_t start = data.size() + 1;
    // Because the path ends in "/", find always meets a slash here; for "/d/P/x/" the components
    // are "P" and "x".
    while (start < path.size()) {
        const std::size_t end = path.find('/', start);
        const std::string_view component(path.data() + start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}

void SonnwachtContext::holdProjectFolder(std::shared_ptr<const platform::HeldFolder> folder)
{
    state().projectFolder = std::move(folder);
}

std::shared_ptr<const platform::HeldFolder> SonnwachtContext::projectFolder()
{
    const std::shared_ptr<const platform::HeldFolder>& held = state().projectFolder;
    std::string path = project().ProjectPath;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // Paths are compared without trailing slashes. A folder held for another path is not used; a
    // new one is opened and not kept here.
    if (held && held->path() == path)
        return held;
    return openProjectFolder(project().ProjectPath);
}

std::shared_ptr<const platform::HeldFolder> SonnwachtContext::openProjectFolder(const std::string& projectPath)
{
    // The user may have moved the yield folder to another disk and linked it back.
    return platform::HeldFolder::open(projectPath, {"Ertrag"});
}

platform::DateTime SonnwachtContext::today()
{
    // The clock is read once; later calls give the same moment until takeToday reads it again.
    if (!state().today)
        takeToday();
    return *state().today;
}

void SonnwachtContext::takeToday()
{
    state().today = platform::Clock::now();
}
