#include "YieldFolderSwap.h"

#include "LeftOverYieldReturn.h"

#include "platform/AtomicFileBatch.h"
#include "platform/Descriptor.h"
#include "platform/ErrorText.h"
#include "platform/FileCopy.h"
#include "platform/HeldFolder.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

using platform::FolderHandle;

// The names below the project folder.
const char* const kYield = "Ertrag";
const char* const kOld = ".Ertrag.alt";
const char* const kGivenUp = ".Ertrag.weg";
const char* const kMarker = ".Result.zab.neu"; // in "Ertrag"
const char* const kResult = "Result.zab";

YieldFolderSwap::StepHook g_stepHook = nullptr;

// A copy of the file name of from as name in to, for a file system without hard links; 0 or the
// errno of the call that failed.
int copyFile(const FolderHandle& from, const FolderHandle& to, const std::string& name)
{
    platform::FileCopy::Failure failure;
    return platform::FileCopy::copyBetween(from.fd(), name, to.fd(), name, std::string(), failure) ? 0 : failure.error;
}

// The same tree as name in to (which must not stand yet) with hard links to the files of from;
// a file that cannot be linked (a file system without hard links) is copied. Links are linked as
// links and, with anything else that is neither a folder nor a file, noted in odd (by their way
// below from). Everything through the folders opened, never followed. 0 or the errno of the call
// that failed.
int linkTree(const FolderHandle& from, const FolderHandle& toParent, const std::string& name, const std::string& way,
             std::vector<std::string>& odd)
{
    if (::mkdirat(toParent.fd(), name.c_str(), 0777) != 0)
        return errno;
    const FolderHandle to = toParent.child(name);
    if (!to.isOpen())
        return to.error();
    for (const std::string& entry : from.names()) {
        const FolderHandle::Kind kind = from.kindOf(entry);
        if (kind == FolderHandle::Kind::Folder) {
            const FolderHandle sub = from.child(entry);
            if (!sub.isOpen())
                return sub.error();
            if (const int error = linkTree(sub, to, entry, way + entry + "/", odd))
                return error;
            continue;
        }
        if (kind == FolderHandle::Kind::Missing)
            continue;
        if (kind != FolderHandle::Kind::File)
            odd.push_back(way + entry);
        if (::linkat(from.fd(), entry.c_str(), to.fd(), entry.c_str(), 0) != 0) {
            const int error = errno;
            if (kind != FolderHandle::Kind::File)
                return error;
            if (const int copied = copyFile(from, to, entry))
                return copied;
        }
    }
    return 0;
}

// Removes what stands at way (below folder, "a/b/c"), opening each folder on the way without
// following a link.
void removeBelow(const FolderHandle& folder, const std::string& way)
{
    const std::size_t slash = way.find('/');
    if (slash == std::string::npos) {
        folder.remove(way);
        return;
    }
    const FolderHandle sub = folder.child(way.substr(0, slash));
    if (sub.isOpen())
        removeBelow(sub, way.substr(slash + 1));
}

// Removes every entry of folder that is neither one of keep (names relative to "Ertrag", prefix
// being the folder's) nor a year folder of the run (years), which it prunes likewise. False when
// such a year folder no longer stands at its name.
bool pruneBut(const FolderHandle& folder, const std::string& prefix, const std::set<std::string>& keep,
              const std::map<std::string, const FolderHandle*>& years)
{
    bool inPlace = true;
    for (const std::string& name : folder.names()) {
        const std::string relative = prefix + name;
        if (keep.count(relative) != 0)
            continue;
        const auto year = prefix.empty() ? years.find(name) : years.end();
        if (year != years.end()) {
            // The folder the run wrote into, or else nothing of it is touched.
            if (folder.holdsAt(name, *year->second))
                inPlace = pruneBut(*year->second, relative + "/", keep, {}) && inPlace;
            else
                inPlace = false;
            continue;
        }
        folder.removeTree(name);
    }
    return inPlace;
}

// The marker of a committed run in the real folder "Ertrag" opened: a regular file, opened
// without following a link and without waiting on a FIFO; -1 when there is none.
int openMarker(const FolderHandle& yield)
{
    if (!yield.isOpen())
        return -1;
    const int fd = ::openat(yield.fd(), kMarker, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

YieldFolderSwap::YieldFolderSwap(std::shared_ptr<const platform::HeldFolder> project)
    : m_held(std::move(project))
    , m_project(m_held->path() + "/")
    , m_yieldPath(m_project + kYield)
    , m_marker(m_yieldPath + "/" + kMarker)
    , m_result(m_project + kResult)
{
}

YieldFolderSwap::YieldFolderSwap(const std::string& projectPath)
    : YieldFolderSwap(platform::HeldFolder::open(projectPath, {kYield}))
{
}

void YieldFolderSwap::setStepHookForTesting(StepHook hook)
{
    g_stepHook = hook;
}

void YieldFolderSwap::step(const char* name)
{
    if (g_stepHook)
        g_stepHook(name);
}

bool YieldFolderSwap::failed(const std::string& what, int error) const
{
    platform::messageBox("Fehler!\n\n" + what + "\n\nkann nicht angelegt, umbenannt oder entfernt werden.\n\n"
                         + platform::ErrorText::folderAndCause(what, error));
    return false;
}

// The recalculation's own folders beside "Ertrag" (".Ertrag.alt", ".Ertrag.weg") are hidden: the
// owner is told of the folder they keep, "Ertrag", what the step was for, and the cause of the call
// that failed.
bool YieldFolderSwap::keepingFailed(int error) const
{
    return hiddenFailed("kann nicht neu berechnet werden: Vor der Neuberechnung wird sein bisheriger Stand im "
                        "Projektordner gesichert, und das ist nicht möglich. Es wurde nichts geändert.",
                        error);
}

bool YieldFolderSwap::finishingFailed(int error) const
{
    return hiddenFailed("kann nach einer abgebrochenen Neuberechnung nicht in Ordnung gebracht werden: Sein im "
                        "Projektordner gesicherter bisheriger Stand kann dort nicht umbenannt oder entfernt werden. "
                        "Das wird beim nächsten Öffnen des Projektes und vor der nächsten Neuberechnung wieder "
                        "versucht.",
                        error);
}

bool YieldFolderSwap::hiddenFailed(const std::string& what, int error) const
{
    platform::messageBox("Fehler!\n\nDer Ordner\n\n" + m_yieldPath + "\n\n" + what + "\n\nGrund: "
                         + platform::ErrorText::german(error) + ".");
    return false;
}

bool YieldFolderSwap::replaced(const std::string& folder) const
{
    platform::messageBox("Fehler!\n\nDer Ordner\n\n" + folder
                         + "\n\nwurde während der Neuberechnung ersetzt oder verschoben. Die Ertrag-Dateien werden nur "
                           "in dem Ordner neu berechnet, der zu Beginn dort stand.");
    return false;
}

bool YieldFolderSwap::finishLeftOver() const
{
    bool done = restoreEarlierLeftOver();
    // Acted on relative to the folders opened: a link swapped in for "Ertrag" or the marker
    // meanwhile leads nowhere.
    const FolderHandle& project = m_held->folder();
    if (!project.isOpen())
        return done;
    // The marker counts only inside a real "Ertrag" of the project: the recalculation never runs
    // on a linked one, so behind a link it is not ours.
    const FolderHandle yield = project.child(kYield);
    const platform::Descriptor marker(openMarker(yield));
    if (marker.get() >= 0)
        done = placeResult(project, yield, marker.get()) && done;
    else if (project.kindOf(kOld) == FolderHandle::Kind::Folder)
        done = bringBackOld(project) && done;
    if (const int error = project.removeTree(kGivenUp))
        done = finishingFailed(error);
    removeResultScratch(project);
    return done;
}

// An earlier version of the run kept the old files in "Ertrag_tmp" and moved each back when
// its day came: a kill left the days not reached there. Files that cannot go back into a real
// folder of the project stay, with a message; the project opens all the same.
bool YieldFolderSwap::restoreEarlierLeftOver() const
{
    LeftOverYieldReturn(m_held).giveBack();
    return true;
}

// Committed: the old files go first (the marker decides as long as any of them is left), then
// the new "Result.zab" takes its place with the marker's bytes, then the marker goes.
bool YieldFolderSwap::placeResult(const FolderHandle& project, const FolderHandle& yield, int marker) const
{
    step("markerFound");
    if (resultLeadsOut())
        return false;
    if (const int error = project.removeTree(kOld))
        return finishingFailed(error);
    platform::WholeFile bytes;
    if (!bytes.read(marker))
        return failed(m_marker, bytes.error());
    platform::AtomicFileBatch batch;
    if (!batch.stageIn(project, kResult, m_result, bytes.bytes()) || !batch.commit())
        return failed(m_result, batch.lastFailure().error);
    if (const int error = yield.remove(kMarker))
        return failed(m_marker, error);
    return true;
}

// A link at "Result.zab" that leads out of the project (into another project, say) is not
// written through when the open finishes a run: the run is left for the user to look at.
bool YieldFolderSwap::resultLeadsOut() const
{
    if (m_held->folder().kindOf(kResult) != FolderHandle::Kind::Link)
        return false;
    const std::string place = m_held->folder().place();
    if (platform::Paths::isAtOrBelow(platform::Paths::physical(m_result), place))
        return false;
    platform::messageBox("Fehler!\n\nDie Datei\n\n" + m_result
                         + "\n\nist ein Verweis auf eine Datei außerhalb des Projektes und wird nicht überschrieben. "
                           "Eine abgebrochene Neuberechnung kann deshalb nicht zu Ende geführt werden.");
    return true;
}

// Not committed: the changed "Ertrag" is given up and the kept one takes its place.
bool YieldFolderSwap::bringBackOld(const FolderHandle& project) const
{
    if (const int error = project.removeTree(kGivenUp))
        return finishingFailed(error);
    if (project.kindOf(kYield) != FolderHandle::Kind::Missing
        && ::renameat(project.fd(), kYield, project.fd(), kGivenUp) != 0)
        return finishingFailed(errno);
    step("givenUp");
    if (::renameat(project.fd(), kOld, project.fd(), kYield) != 0)
        return finishingFailed(errno);
    return true;
}

// The scratch files of "Result.zab" (".Result.zab." and a unique end) a kill left while it was
// being replaced.
void YieldFolderSwap::removeResultScratch(const FolderHandle& project) const
{
    const std::string prefix = ".Result.zab.";
    for (const std::string& name : project.names()) {
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0
            && project.kindOf(name) != FolderHandle::Kind::Folder)
            project.remove(name);
    }
}

bool YieldFolderSwap::keepOld()
{
    const FolderHandle& project = m_held->folder();
    if (!project.isOpen())
        return failed(m_yieldPath, project.error());
    if (const int error = project.removeTree(kGivenUp))
        return keepingFailed(error);
    // Kept, changed and pruned, the folder a link leads to would be changed wherever it lies: the
    // user's own linked "Ertrag" (followed when the project was opened) as much as a link now.
    if (m_held->followed(kYield) || project.kindOf(kYield) == FolderHandle::Kind::Link) {
        platform::messageBox("Fehler!\n\nDer Ordner\n\n" + m_yieldPath
                             + "\n\nist ein Verweis auf einen anderen Ordner. Die Ertrag-Dateien werden nur in "
                               "einem Ordner des Projektes neu berechnet.");
        return false;
    }
    m_years.clear();
    m_yield = project.childMade(kYield);
    if (!m_yield.isOpen())
        return failed(m_yieldPath, m_yield.error());
    // Made under another name first: a kept folder is always complete.
    std::vector<std::string> odd;
    int error = linkTree(m_yield, project, kGivenUp, std::string(), odd);
    if (error == 0) {
        step("linked");
        if (::renameat(project.fd(), kGivenUp, project.fd(), kOld) != 0)
            error = errno;
    }
    if (error != 0) {
        project.removeTree(kGivenUp);
        m_yield = FolderHandle();
        return keepingFailed(error);
    }
    // The run writes and reads only real folders and files: a link (a year folder leading out of
    // the project, say) goes, as the kept folder keeps it should the run be undone.
    for (const std::string& way : odd)
        removeBelow(m_yield, way);
    step("kept");
    return true;
}

const FolderHandle* YieldFolderSwap::yearFolder(int year)
{
    const auto found = m_years.find(year);
    if (found != m_years.end())
        return &found->second;
    const std::string name = std::to_string(year);
    if (!m_yield.isOpen()) {
        failed(m_yieldPath + "/" + name, m_yield.error());
        return nullptr;
    }
    // A link (or file) in the year's place goes: the kept folder keeps it.
    const FolderHandle::Kind kind = m_yield.kindOf(name);
    if (kind != FolderHandle::Kind::Folder && kind != FolderHandle::Kind::Missing) {
        if (const int error = m_yield.remove(name)) {
            failed(m_yieldPath + "/" + name, error);
            return nullptr;
        }
    }
    FolderHandle folder = m_yield.childMade(name);
    if (!folder.isOpen()) {
        failed(m_yieldPath + "/" + name, folder.error());
        return nullptr;
    }
    return &m_years.emplace(year, std::move(folder)).first->second;
}

bool YieldFolderSwap::runFoldersInPlace() const
{
    if (!m_held->folder().holdsAt(kYield, m_yield))
        return replaced(m_yieldPath);
    for (const auto& [year, folder] : m_years) {
        if (!m_yield.holdsAt(std::to_string(year), folder))
            return replaced(m_yieldPath + "/" + std::to_string(year));
    }
    return true;
}

bool YieldFolderSwap::removeAllBut(const std::set<std::string>& files)
{
    // Compared by the part below "Ertrag/", so the spelling of the project path does not matter.
    const std::string base = m_yieldPath + "/";
    std::set<std::string> keep;
    for (const std::string& file : files) {
        if (file.compare(0, base.size(), base) != 0)
            return true; // not below this folder: nothing can be told apart safely
        keep.insert(file.substr(base.size()));
    }
    step("pruning");
    if (!m_yield.isOpen())
        return failed(m_yieldPath, m_yield.error());
    std::map<std::string, const FolderHandle*> years;
    for (const auto& [year, folder] : m_years)
        years.emplace(std::to_string(year), &folder);
    // Only through the folder the run opened: a link swapped in for "Ertrag" meanwhile leads the
    // pruning nowhere, and a year folder replaced is not pruned but named.
    if (!pruneBut(m_yield, std::string(), keep, years))
        return runFoldersInPlace();
    return true;
}

bool YieldFolderSwap::commit(const std::string& resultBytes) const
{
    // Staged first: a "Result.zab" that cannot be replaced stops the run before its commit.
    platform::AtomicFileBatch result;
    if (!result.stageIn(m_held->folder(), kResult, m_result, resultBytes))
        return failed(m_result, result.lastFailure().error);
    step("entered");
    if (!runFoldersInPlace())
        return false;
    platform::AtomicFileBatch marker;
    if (!marker.stageIn(m_yield, kMarker, m_marker, resultBytes) || !marker.commit())
        return failed(m_marker, marker.lastFailure().error);
    // Replaced between the look and the marker: taken back, and the old state comes back.
    if (!runFoldersInPlace()) {
        m_yield.remove(kMarker);
        return false;
    }
    step("committed");
    if (const int error = m_held->folder().removeTree(kOld))
        return finishingFailed(error);
    step("oldRemoved");
    if (!result.commit())
        return failed(m_result, result.lastFailure().error);
    step("resultPlaced");
    if (const int error = m_yield.remove(kMarker))
        return failed(m_marker, error);
    return true;
}
