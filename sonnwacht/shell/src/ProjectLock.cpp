#include "sonnwacht/shell/ProjectLock.h"

#include "platform/Paths.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::string withoutTrailingSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The lock file, made when missing; a folder the program may only read still has one to lock
// when an earlier run made it.
int openLockFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || (errno != EACCES && errno != EROFS))
        return fd;
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

ProjectLock::~ProjectLock()
{
    release();
}

ProjectLock::Result ProjectLock::acquire(const std::string& projectPath)
{
    const std::string folder = withoutTrailingSlash(projectPath);
    // A second lock of the same file from this program would be refused by the first.
    if (m_fd >= 0 && folder == m_folder)
        return Result::Held;
    const int fd = openLockFile(platform::Paths::join(folder, FileName));
    if (fd < 0)
        return Result::Unlockable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool elsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return elsewhere ? Result::HeldElsewhere : Result::Unlockable;
    }
    release();
    m_fd = fd;
    m_folder = folder;
    return Result::Held;
}

void ProjectLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folder.clear();
}
