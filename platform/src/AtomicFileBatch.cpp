#include "platform/AtomicFileBatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <set>

namespace platform {
namespace {

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

mode_t modeForNewFiles()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a path finally names: a symbolic link is followed (also one whose target does
// not exist yet), so that replacing writes through to the link's target and keeps the link.
std::string followLinks(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return path;
        target.resize(static_cast<std::size_t>(length));
        if (target.front() != '/') {
            const std::size_t slash = path.find_last_of('/');
            if (slash != std::string::npos)
                target = path.substr(0, slash + 1) + target;
        }
        path = std::move(target);
    }
    return path;
}

// Read-only is a property of the file, not of who runs the program: a file without any
// write bit is never replaced, not even by root, who passes every access() check.
bool isReadOnly(const std::string& path, const struct stat& info)
{
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// A prescribed scratch name is never followed: whatever stands there (a left-over file or a
// link planted in its place) is removed and the scratch file is created afresh.
int createScratch(const std::string& scratch)
{
    if (::unlink(scratch.c_str()) != 0 && errno != ENOENT)
        return -1;
    return ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::atomic<AtomicFileBatch::SyncHook> g_syncHook{nullptr};

bool synced(int fd, const std::string& path, bool isFolder)
{
    const bool ok = ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok)
        return false;
    if (const AtomicFileBatch::SyncHook hook = g_syncHook.load())
        hook(path, isFolder);
    return true;
}

bool syncPath(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd >= 0 && synced(fd, path, false);
}

std::atomic<AtomicFileBatch::StepHook> g_stepHook{nullptr};

void step(const char* name, int k)
{
    if (const AtomicFileBatch::StepHook hook = g_stepHook.load())
        hook(name, k);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

bool syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 && synced(fd, folder, true);
}

bool appendText(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, text);
    return ::close(fd) == 0 && ok;
}

bool removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool usableInJournal(const std::string& path)
{
    return path.find_first_of("\t\n\r") == std::string::npos;
}

std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

std::vector<std::string> linesOf(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string pendingPath(const std::string& journal)
{
    return journal + ".pending";
}

std::string unfinishedPath(const std::string& journal)
{
    return journal + ".new";
}

} // namespace

void AtomicFileBatch::setStepHookForTesting(StepHook hook)
{
    g_stepHook = hook;
}

void AtomicFileBatch::setSyncHookForTesting(SyncHook hook)
{
    g_syncHook = hook;
}

AtomicFileBatch::~AtomicFileBatch()
{
    discard();
}

bool AtomicFileBatch::stage(const std::string& givenPath, std::string_view bytes, const std::string& scratch)
{
    const std::string path = followLinks(givenPath);
    if (!m_journal.empty() && (!usableInJournal(path) || !usableInJournal(scratch)))
        return false;
    struct stat old {};
    const bool existed = ::stat(path.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return false;
    // A file the user made read-only stays as it is: renaming over it would ignore that.
    if (existed && isReadOnly(path, old))
        return false;
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = scratch;
    int fd = -1;
    if (temporary.empty() && !m_journal.empty()) {
        // Named before it exists, so the pending list knows it even if the process dies now.
        static std::atomic<unsigned> serial{0};
        temporary = folder + "/." + name + ".batch-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        if (!notePending(temporary))
            return false;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } else if (temporary.empty()) {
        temporary = folder + "/." + name + ".XXXXXX";
        fd = ::mkstemp(temporary.data());
    } else {
        if (!m_journal.empty() && !notePending(temporary))
            return false;
        fd = createScratch(temporary);
    }
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes);
    // Start the write-out now, so that the blocks of the whole batch are placed before the
    // first fsync commits them together.
    ok = ok && ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
    ok = ok && ::fchmod(fd, existed ? (old.st_mode & 07777) : modeForNewFiles()) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    m_staged.push_back({std::move(temporary), path});
    return true;
}

bool AtomicFileBatch::syncFile(const std::string& path)
{
    return syncPath(path);
}

bool AtomicFileBatch::stageRemoval(const std::string& givenPath)
{
    const std::string path = followLinks(givenPath);
    if (!m_journal.empty() && !usableInJournal(path))
        return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (S_ISDIR(info.st_mode) || isReadOnly(path, info))
        return false;
    m_removals.push_back(path);
    return true;
}

bool AtomicFileBatch::setJournal(const std::string& journalPath)
{
    if (!m_staged.empty() || !m_removals.empty() || !usableInJournal(journalPath))
        return false;
    m_journal = journalPath;
    m_journalDurable = false;
    return true;
}

bool AtomicFileBatch::notePending(const std::string& temporary)
{
    return appendText(pendingPath(m_journal), "T\t" + temporary + "\n");
}

bool AtomicFileBatch::writeJournal()
{
    std::string text;
    for (const Staged& staged : m_staged)
        text += "R\t" + staged.temporary + "\t" + staged.target + "\n";
    for (const std::string& removal : m_removals)
        text += "D\t" + removal + "\n";
    text += "END\n";
    const std::string unfinished = unfinishedPath(m_journal);
    const int fd = ::open(unfinished.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, text);
    step("journal", 0);
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // The rename is the moment the batch becomes certain to happen.
    ok = ok && ::rename(unfinished.c_str(), m_journal.c_str()) == 0 && syncFolder(folderOf(m_journal));
    if (!ok)
        ::unlink(unfinished.c_str());
    return ok;
}

bool AtomicFileBatch::commitJournaled()
{
    for (const Staged& staged : m_staged) {
        if (!syncFile(staged.temporary)) {
            discard();
            return false;
        }
    }
    if (!writeJournal()) {
        // Whether the rename reached the disk is unknown: let recovery decide from what is there.
        if (::access(m_journal.c_str(), F_OK) == 0) {
            m_staged.clear();
            m_removals.clear();
            recover(m_journal);
            return false;
        }
        discard();
        return false;
    }
    m_journalDurable = true;
    std::set<std::string> folders;
    bool ok = true;
    for (std::size_t i = 0; i < m_staged.size(); ++i) {
        ok = ::rename(m_staged[i].temporary.c_str(), m_staged[i].target.c_str()) == 0 && ok;
        folders.insert(folderOf(m_staged[i].target));
        step("replaced", static_cast<int>(i) + 1);
    }
    for (const std::string& removal : m_removals) {
        ok = removeFile(removal) && ok;
        folders.insert(folderOf(removal));
    }
    for (const std::string& folder : folders)
        ok = syncFolder(folder) && ok;
    m_staged.clear();
    m_removals.clear();
    if (!ok) {
        recover(m_journal);
        return false;
    }
    step("done", 0);
    removeFile(m_journal);
    removeFile(pendingPath(m_journal));
    syncFolder(folderOf(m_journal));
    return true;
}

bool AtomicFileBatch::recover(const std::string& journalPath)
{
    bool ok = true;
    const std::vector<std::string> journal = linesOf(journalPath);
    if (!journal.empty() && journal.back() == "END") {
        std::set<std::string> folders;
        for (const std::string& line : journal) {
            const std::vector<std::string> fields = fieldsOf(line);
            if (fields.size() == 3 && fields[0] == "R") {
                // A temporary already moved in its place is gone; one that cannot move is dropped.
                if (::access(fields[1].c_str(), F_OK) == 0 && ::rename(fields[1].c_str(), fields[2].c_str()) != 0) {
                    ::unlink(fields[1].c_str());
                    ok = false;
                }
                folders.insert(folderOf(fields[2]));
            } else if (fields.size() == 2 && fields[0] == "D") {
                ok = removeFile(fields[1]) && ok;
                folders.insert(folderOf(fields[1]));
            }
        }
        for (const std::string& folder : folders)
            syncFolder(folder);
    } else {
        for (const std::string& line : linesOf(pendingPath(journalPath))) {
            const std::vector<std::string> fields = fieldsOf(line);
            if (fields.size() == 2 && fields[0] == "T")
                removeFile(fields[1]);
        }
    }
    ok = removeFile(journalPath) && ok;
    removeFile(unfinishedPath(journalPath));
    removeFile(pendingPath(journalPath));
    syncFolder(folderOf(journalPath));
    return ok;
}

bool AtomicFileBatch::commitWithoutSync()
{
    for (std::size_t i = 0; i < m_staged.size(); ++i) {
        if (::rename(m_staged[i].temporary.c_str(), m_staged[i].target.c_str()) != 0) {
            m_staged.erase(m_staged.begin(), m_staged.begin() + static_cast<std::ptrdiff_t>(i));
            discard();
            return false;
        }
    }
    m_staged.clear();
    bool removed = true;
    for (const std::string& removal : m_removals)
        removed = removeFile(removal) && removed;
    m_removals.clear();
    return removed;
}

bool AtomicFileBatch::commit()
{
    if (!m_journal.empty())
        return commitJournaled();
    // The first fsync commits the journal with the placement of every staged file's data;
    // the others then find theirs already on disk.
    for (const Staged& staged : m_staged) {
        if (!syncPath(staged.temporary)) {
            discard();
            return false;
        }
    }
    // A rename is durable only once its folder is.
    std::set<std::string> folders;
    for (const Staged& staged : m_staged)
        folders.insert(folderOf(staged.target));
    for (const std::string& removal : m_removals)
        folders.insert(folderOf(removal));
    if (!commitWithoutSync())
        return false;
    bool ok = true;
    for (const std::string& folder : folders)
        ok = syncFolder(folder) && ok;
    return ok;
}

void AtomicFileBatch::discard()
{
    for (const Staged& staged : m_staged)
        ::unlink(staged.temporary.c_str());
    m_staged.clear();
    m_removals.clear();
    if (!m_journal.empty() && !m_journalDurable)
        removeFile(pendingPath(m_journal));
}

} // namespace platform
