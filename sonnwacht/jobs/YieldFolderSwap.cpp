#include "YieldFolderSwap.h"

#include "LeftOverYieldReturn.h"

#include "platform/AtomicFileBatch.h"
#include "platform/Descriptor.h"
#include "platform/ErrorText.h"
#include "platform/FolderHandle.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

using platform::FolderHandle;

// The names below the project folder.
const char* const kYield = "Ertrag";
const char* const kOld = ".Ertrag.alt";
const char* const kGivenUp = ".Ertrag.weg";
const char* const kMarker = ".Result.zab.neu"; // in "Ertrag"

YieldFolderSwap::StepHook g_stepHook = nullptr;

// A folder itself, not a link to one.
bool isFolder(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<fs::path> entriesOf(const fs::path& folder)
{
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    return entries;
}

// The same tree at to (which must not stand yet) with hard links to the files of from; a file
// that cannot be linked (a file system without hard links) is copied. Links are linked as links
// and, with anything else that is neither a folder nor a file, noted in odd. 0 or the errno of
// the call that failed.
int linkTree(const fs::path& from, const fs::path& to, std::vector<fs::path>& odd)
{
    std::error_code ec;
    if (!fs::create_directory(to, ec))
        return ec ? ec.value() : EEXIST;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = to / it->path().filename();
        const fs::file_status status = it->symlink_status(ec);
        if (ec)
            return ec.value();
        if (fs::is_directory(status)) {
            if (const int error = linkTree(it->path(), target, odd))
                return error;
            continue;
        }
        if (!fs::is_regular_file(status))
            odd.push_back(it->path());
        if (::link(it->path().c_str(), target.c_str()) != 0) {
            const int error = errno;
            if (!fs::is_regular_file(status))
                return error;
            if (!fs::copy_file(it->path(), target, ec) || ec)
                return ec ? ec.value() : error;
        }
    }
    return ec ? ec.value() : 0;
}

// Removes every entry below folder (named relative to the yield folder by prefix) that is
// neither one of keep nor a folder on the way to one of them.
void pruneBut(const fs::path& folder, const std::string& prefix, const std::set<std::string>& keep,
              const std::set<std::string>& ways)
{
    for (const fs::path& entry : entriesOf(folder)) {
        const std::string relative = prefix + entry.filename().string();
        if (keep.count(relative) != 0)
            continue;
        if (ways.count(relative) != 0 && isFolder(entry.string())) {
            pruneBut(entry, relative + "/", keep, ways);
            continue;
        }
        std::error_code ec;
        fs::remove_all(entry, ec);
    }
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

YieldFolderSwap::YieldFolderSwap(const std::string& projectPath)
    : m_project(projectPath)
    , m_yield(projectPath + "Ertrag")
    , m_old(projectPath + ".Ertrag.alt")
    , m_givenUp(projectPath + ".Ertrag.weg")
    , m_marker(projectPath + "Ertrag/.Result.zab.neu")
    , m_result(projectPath + "Result.zab")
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

bool YieldFolderSwap::finishLeftOver() const
{
    bool done = restoreEarlierLeftOver();
    // Looked at once and acted on relative to the folders opened here: a link swapped in for
    // "Ertrag" or the marker meanwhile leads nowhere.
    const FolderHandle project = FolderHandle::open(m_project);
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
        done = failed(m_givenUp, error);
    removeResultScratch(project);
    return done;
}

// An earlier version of the run kept the old files in "Ertrag_tmp" and moved each back when
// its day came: a kill left the days not reached there. Files that cannot go back into a real
// folder of the project stay, with a message; the project opens all the same.
bool YieldFolderSwap::restoreEarlierLeftOver() const
{
    LeftOverYieldReturn(m_project).giveBack();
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
        return failed(m_old, error);
    platform::WholeFile bytes;
    if (!bytes.read(marker))
        return failed(m_marker, bytes.error());
    platform::AtomicFileBatch batch;
    if (!batch.stage(m_result, bytes.bytes()) || !batch.commit())
        return failed(m_result, batch.lastFailure().error);
    if (::unlinkat(yield.fd(), kMarker, 0) != 0 && errno != ENOENT)
        return failed(m_marker, errno);
    return true;
}

// A link at "Result.zab" that leads out of the project (into another project, say) is not
// written through when the open finishes a run: the run is left for the user to look at.
bool YieldFolderSwap::resultLeadsOut() const
{
    struct stat info {};
    if (::lstat(m_result.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return false;
    const std::string place = platform::Paths::physical(m_project);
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
        return failed(m_givenUp, error);
    if (project.kindOf(kYield) != FolderHandle::Kind::Missing
        && ::renameat(project.fd(), kYield, project.fd(), kGivenUp) != 0)
        return failed(m_yield, errno);
    step("givenUp");
    if (::renameat(project.fd(), kOld, project.fd(), kYield) != 0)
        return failed(m_yield, errno);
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
            ::unlinkat(project.fd(), name.c_str(), 0);
    }
}

bool YieldFolderSwap::keepOld() const
{
    const FolderHandle project = FolderHandle::open(m_project);
    if (!project.isOpen())
        return failed(m_yield, project.error());
    if (const int error = project.removeTree(kGivenUp))
        return failed(m_givenUp, error);
    if (project.kindOf(kYield) == FolderHandle::Kind::Missing && ::mkdirat(project.fd(), kYield, 0777) != 0
        && errno != EEXIST)
        return failed(m_yield, errno);
    const FolderHandle::Kind yield = project.kindOf(kYield);
    if (yield == FolderHandle::Kind::Link) {
        // Kept, changed and pruned, the folder a link leads to would be changed wherever it lies.
        platform::messageBox("Fehler!\n\nDer Ordner\n\n" + m_yield
                             + "\n\nist ein Verweis auf einen anderen Ordner. Die Ertrag-Dateien werden nur in "
                               "einem Ordner des Projektes neu berechnet.");
        return false;
    }
    if (yield != FolderHandle::Kind::Folder)
        return failed(m_yield, ENOTDIR);
    // Made under another name first: a kept folder is always complete.
    std::vector<fs::path> odd;
    int error = linkTree(m_yield, m_givenUp, odd);
    if (error == 0) {
        step("linked");
        if (::renameat(project.fd(), kGivenUp, project.fd(), kOld) != 0)
            error = errno;
    }
    if (error != 0) {
        project.removeTree(kGivenUp);
        return failed(m_old, error);
    }
    // The run writes and reads only real folders and files: a link (a year folder leading out of
    // the project, say) goes, as the kept folder keeps it should the run be undone.
    for (const fs::path& path : odd)
        ::unlink(path.c_str());
    step("kept");
    return true;
}

void YieldFolderSwap::removeAllBut(const std::set<std::string>& files) const
{
    // Compared by the part below "Ertrag/", so the spelling of the project path does not matter.
    const std::string base = m_yield + "/";
    std::set<std::string> keep;
    std::set<std::string> ways;
    for (const std::string& file : files) {
        if (file.compare(0, base.size(), base) != 0)
            return; // not below this folder: nothing can be told apart safely
        const std::string relative = file.substr(base.size());
        keep.insert(relative);
        for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
            ways.insert(relative.substr(0, slash));
    }
    pruneBut(m_yield, std::string(), keep, ways);
}

bool YieldFolderSwap::commit(const std::string& resultBytes) const
{
    // Staged first: a "Result.zab" that cannot be replaced stops the run before its commit.
    platform::AtomicFileBatch result;
    if (!result.stage(m_result, resultBytes))
        return failed(m_result, result.lastFailure().error);
    step("entered");
    platform::AtomicFileBatch marker;
    if (!marker.stage(m_marker, resultBytes) || !marker.commit())
        return failed(m_marker, marker.lastFailure().error);
    step("committed");
    if (const int error = FolderHandle::open(m_project).removeTree(kOld))
        return failed(m_old, error);
    step("oldRemoved");
    if (!result.commit())
        return failed(m_result, result.lastFailure().error);
    step("resultPlaced");
    if (::unlink(m_marker.c_str()) != 0)
        return failed(m_marker, errno);
    return true;
}
