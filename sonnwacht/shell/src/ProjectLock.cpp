#include "sonnwacht/shell/ProjectLock.h"

#include "platform/HeldFolder.h"
#include "platform/Paths.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kLockMode = 0600;
// Replaced that often while being locked, it is taken as unlockable rather than tried for ever.
constexpr int kAttempts = 16;

ProjectLock::StepHook g_stepHook = nullptr;

std::string withoutTrailingSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The lock file in the folder, made when missing, never through a link. Non-blocking, so a FIFO
// in its place is opened and then refused rather than waited on. A folder the program may only
// read still has one to lock when an earlier run made it.
int openLockFile(int folder)
{
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::openat(folder, ProjectLock::FileName, O_RDWR | O_CREAT | kFlags, kLockMode);
    if (fd >= 0 || (errno != EACCES && errno != EROFS))
        return fd;
    return ::openat(folder, ProjectLock::FileName, O_RDONLY | kFlags);
}

// A regular file of this user with no second name (which could stand anywhere), made 0600 so
// that no one else can open it to take the lock.
bool isOurLockFile(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
        return false;
    return (st.st_mode & 07777) == kLockMode || ::fchmod(fd, kLockMode) == 0;
}

bool sameFile(int fd, const struct stat& other)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_dev == other.st_dev && st.st_ino == other.st_ino;
}

// The lock file's name in the folder still holds the file fd has open.
bool nameHolds(int folder, int fd)
{
    struct stat st {};
    return ::fstatat(folder, ProjectLock::FileName, &st, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(fd, st);
}

} // namespace

ProjectLock::~ProjectLock()
{
    release();
}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_folder = std::move(other.m_folder);
        other.m_fd = -1;
        other.m_folder = nullptr;
    }
    return *this;
}

std::string ProjectLock::PathIn(const std::string& projectPath)
{
    return platform::Paths::join(withoutTrailingSlash(projectPath), FileName);
}

void ProjectLock::setStepHookForTesting(StepHook hook)
{
    g_stepHook = hook;
}

ProjectLock::Result ProjectLock::acquire(const std::string& projectPath)
{
    return acquire(platform::HeldFolder::open(projectPath));
}

ProjectLock::Result ProjectLock::acquire(const std::shared_ptr<const platform::HeldFolder>& folder)
{
    // A second lock of the same folder from this program would be refused by the first.
    if (folder && holds(*folder))
        return Result::Held;
    if (!folder || !folder->isOpen())
        return Result::Unlockable;
    const int dir = folder->folder().fd();
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        if (attempt == kAttempts)
            return Result::Unlockable;
        fd = openLockFile(dir);
        if (fd < 0) {
            // Something that could not be opened stands there (a link, a folder, another user's
            // file); a missing file that cannot be made leaves the folder's own lock.
            struct stat st {};
            if (::fstatat(dir, FileName, &st, AT_SYMLINK_NOFOLLOW) == 0)
                return Result::NotALockFile;
            break;
        }
        if (!isOurLockFile(fd)) {
            ::close(fd);
            return Result::NotALockFile;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool elsewhere = errno == EWOULDBLOCK;
            ::close(fd);
            return elsewhere ? Result::HeldElsewhere : Result::Unlockable;
        }
        if (g_stepHook)
            g_stepHook("locked");
        // Removed or replaced meanwhile: another program would lock the file now at that name.
        if (!nameHolds(dir, fd)) {
            ::close(fd);
            fd = -1;
        }
    }
    // The folder's own lock: the only one where no lock file could be made. A file system that
    // takes no lock on a folder (some network ones) leaves the lock file's.
    if (::flock(dir, LOCK_EX | LOCK_NB) != 0) {
        const bool elsewhere = errno == EWOULDBLOCK;
        if (elsewhere || fd < 0) {
            if (fd >= 0)
                ::close(fd);
            return elsewhere ? Result::HeldElsewhere : Result::Unlockable;
        }
    }
    release();
    m_fd = fd;
    m_folder = folder;
    return Result::Held;
}

bool ProjectLock::holds(const platform::HeldFolder& folder) const
{
    return m_folder && folder.isOpen() && m_folder->folder().isSameAs(folder.folder());
}

bool ProjectLock::holds(const std::string& projectPath) const
{
    return m_folder && holds(*platform::HeldFolder::open(projectPath));
}

void ProjectLock::release()
{
    // Unlocked before it is closed: a child another thread is starting shares the descriptor
    // until it starts its program, and closing ours alone would leave the lock to that copy.
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    if (m_folder && m_folder->isOpen())
        ::flock(m_folder->folder().fd(), LOCK_UN);
    m_fd = -1;
    m_folder = nullptr;
}
