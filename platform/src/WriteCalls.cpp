/*
 * Holds the process-wide test seams behind WriteCalls: one injected fault with its own counter,
 * one unwritable folder name, and sync and step hooks in atomics that are read without a lock. The
 * wrappers call injectedFault before the system call it guards, so a test sees the injected error
 * in place of the call's. Each returns the errno of the call that failed, taken right after that
 * call.
 */
#include "WriteCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace platform {
namespace {

using Operation = AtomicFileBatch::WriteFault::Operation;

// One fault at a time; setFault replaces it and starts the count again.
struct Faults {
    std::mutex mutex;
    AtomicFileBatch::WriteFault fault;
    int seen = 0; // operations of the fault's kind since it was set
};

Faults& faults()
{
    static Faults theFaults;
    return theFaults;
}

struct Unwritable {
    std::mutex mutex;
    std::string folder;
};

Unwritable& unwritable()
{
    static Unwritable theFolder;
    return theFolder;
}

// Plain function pointers in atomics, so sync and step read them without a lock while a test swaps
// them.
std::atomic<AtomicFileBatch::SyncHook> g_syncHook{nullptr};
std::atomic<AtomicFileBatch::StepHook> g_stepHook{nullptr};

// A ReadOnlyDisk fault widens to Write, Rename and ReadOnlyDisk operations; any other fault
// matches only its own kind, so a SyncFolder fault never fails a Write.
bool faultCovers(Operation fault, Operation operation)
{
    if (fault == Operation::ReadOnlyDisk)
        return operation == Operation::Write || operation == Operation::Rename || operation == Operation::ReadOnlyDisk;
    return fault == operation;
}

} // namespace

bool WriteCalls::writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int WriteCalls::injectedFault(Operation operation, const std::string& target)
{
    Faults& all = faults();
    std::lock_guard lock(all.mutex);
    const AtomicFileBatch::WriteFault& fault = all.fault;
    if (fault.error == 0 || !faultCovers(fault.operation, operation))
        return 0;
    // Without a path, matching operations are counted and only the nth fails: with nth 3 the first
    // two pass and the third fails, and later ones pass because seen has gone past nth.
    if (fault.path.empty())
        return ++all.seen == fault.nth ? fault.error : 0;
    // With a path, the fault hits that path and everything below it on every call; the '/' check
    // makes "/a/b" cover "/a/b/c" but not "/a/bc".
    const bool atOrBelow = target == fault.path
        || (target.size() > fault.path.size() && target.compare(0, fault.path.size(), fault.path) == 0
            && target[fault.path.size()] == '/');
    return atOrBelow ? fault.error : 0;
}

void WriteCalls::setFault(const AtomicFileBatch::WriteFault& fault)
{
    Faults& all = faults();
    std::lock_guard lock(all.mutex);
    all.fault = fault;
    all.seen = 0;
}

int WriteCalls::sync(int fd, const std::string& path, bool isFolder)
{
    if (::fsync(fd) != 0)
        return errno;
    // The hook is loaded once and runs only after a successful fsync, so tests see only syncs that
    // took effect.
    if (const AtomicFileBatch::SyncHook hook = g_syncHook.load())
        hook(path, isFolder);
    return 0;
}

namespace {

// Opens path, syncs it and closes it: the fsync's cause, not the close's; a close that fails after
// a good fsync counts too.
int openedAndSynced(const std::string& path, bool isFolder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (isFolder ? O_DIRECTORY : 0));
    if (fd < 0)
        return errno;
    const int error = WriteCalls::sync(fd, path, isFolder);
    const int closeError = ::close(fd) == 0 ? 0 : errno;
    return error != 0 ? error : closeError;
}

} // namespace

int WriteCalls::syncFile(const std::string& path)
{
    return openedAndSynced(path, false);
}

int WriteCalls::syncFolder(const std::string& folder)
{
    if (const int injected = injectedFault(Operation::SyncFolder, folder))
        return injected;
    return openedAndSynced(folder, true);
}

int WriteCalls::syncFolderAt(int folder, const std::string& path)
{
    if (const int injected = injectedFault(Operation::SyncFolder, path))
        return injected;
    return sync(folder, path, true);
}

int WriteCalls::removeFileAt(int folder, const std::string& name, const std::string& path)
{
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW looks at a symlink itself, not its target; a missing name reports 0
    // before any fault or unlink is tried.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (const int injected = injectedFault(Operation::ReadOnlyDisk, path))
        return injected;
    // ENOENT here means the name vanished after the check, which still counts as removed.
    return ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
}

int WriteCalls::renameWithoutReplacingAt(int folder, const std::string& from, const std::string& to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only EINVAL, which renameat2 gives for an unsupported flag, falls back to linking; EEXIST
    // and other errors are returned as they are.
    if (errno != EINVAL)
        return errno;
    // A file system without RENAME_NOREPLACE: a hard link is never made over another file either.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0)
        return errno;
    ::unlinkat(folder, from.c_str(), 0);
    return 0;
}

int WriteCalls::unwritableForTesting(const std::string& folder)
{
    Unwritable& seam = unwritable();
    std::lock_guard lock(seam.mutex);
    // A cleared seam matches no folder.
    return !seam.folder.empty() && folder == seam.folder ? EPERM : 0;
}

void WriteCalls::setUnwritableFolder(const std::string& folder)
{
    Unwritable& seam = unwritable();
    std::lock_guard lock(seam.mutex);
    seam.folder = folder;
}

void WriteCalls::setSyncHook(AtomicFileBatch::SyncHook hook)
{
    g_syncHook = hook;
}

void WriteCalls::setStepHook(AtomicFileBatch::StepHook hook)
{
    g_stepHook = hook;
}

void WriteCalls::step(const char* name, int k)
{
    // Loading the hook once means a concurrent setStepHook cannot clear it between the check and
    // the call.
    if (const AtomicFileBatch::StepHook hook = g_stepHook.load())
        hook(name, k);
}

} // namespace platform
