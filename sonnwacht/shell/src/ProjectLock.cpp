#include "sonnwacht/shell/ProjectLock.h"

#include "platform/Paths.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kLockMode = 0600;

std::string withoutTrailingSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The lock file, made when missing, never through a link. Non-blocking, so a FIFO in its place
// is opened and then refused rather than waited on. A folder the program may only read still
// has one to lock when an earlier run made it.
int openLockFile(const std::string& path)
{
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, kLockMode);
    if (fd >= 0 || (errno != EACCES && errno != EROFS))
        return fd;
    return ::open(path.c_str(), O_RDONLY | kFlags);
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
        other.m_fd = -1;
    }
    return *this;
}

std::string ProjectLock::PathIn(const std::string& projectPath)
{
    return platform::Paths::join(withoutTrailingSlash(projectPath), FileName);
}

ProjectLock::Result ProjectLock::acquire(const std::string& projectPath)
{
    const std::string path = PathIn(projectPath);
    const int fd = openLockFile(path);
    if (fd < 0) {
        // Something that could not be opened stands there (a link, a folder, another user's
        // file); only a missing file that cannot be made leaves the project without a lock.
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? Result::NotALockFile : Result::Unlockable;
    }
    if (!isOurLockFile(fd)) {
        ::close(fd);
        return Result::NotALockFile;
    }
    // A second lock of the same file from this program would be refused by the first.
    struct stat st {};
    if (m_fd >= 0 && ::fstat(fd, &st) == 0 && sameFile(m_fd, st)) {
        ::close(fd);
        return Result::Held;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool elsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return elsewhere ? Result::HeldElsewhere : Result::Unlockable;
    }
    release();
    m_fd = fd;
    return Result::Held;
}

bool ProjectLock::holds(const std::string& projectPath) const
{
    struct stat st {};
    return m_fd >= 0 && ::lstat(PathIn(projectPath).c_str(), &st) == 0 && sameFile(m_fd, st);
}

void ProjectLock::release()
{
    // Unlocked before it is closed: a child another thread is starting shares the descriptor
    // until it starts its program, and closing ours alone would leave the lock to that copy.
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
}
