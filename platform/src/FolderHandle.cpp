#include "platform/FolderHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <utility>

namespace platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The names in the folder of fd; 0 or the errno of the failed listing.
int listNames(int fd, std::vector<std::string>& names)
{
    names.clear();
    const int copy = ::dup(fd);
    DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!listing) {
        const int error = errno;
        if (copy >= 0)
            ::close(copy);
        return error;
    }
    // The copy shares the position of fd: a folder listed before is listed from its start.
    ::rewinddir(listing);
    // readdir ends with null both at the end and at a failure, which only errno tells apart.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(listing);
    return error;
}

// Whether anything stands at name in folder, found out without writing: a disk mounted read-only
// refuses the unlink of a name that is not there too (EROFS before the name is looked up).
bool stands(int folder, const std::string& name)
{
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Removes what stands at name in folder when it is no folder; 0 when nothing stands there.
int removeEntry(int folder, const std::string& name)
{
    if (!stands(folder, name) || ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

int removeFolder(int folder, const std::string& name)
{
    if (!stands(folder, name) || ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

// Moves the folder name of from into to under a name not taken there.
int moveUp(const FolderHandle& from, const std::string& name, const FolderHandle& to, unsigned long& fresh)
{
    for (;;) {
        const std::string target = ".weg-" + std::to_string(++fresh);
        if (::renameat2(from.fd(), name.c_str(), to.fd(), target.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno == EEXIST)
            continue;
        if (errno == ENOENT)
            return 0;
        if (errno != EINVAL)
            return errno;
        // A file system without RENAME_NOREPLACE: what could be replaced lies in the folder
        // being removed anyway, and a folder is never renamed over a file or a full folder.
        if (to.kindOf(target) != FolderHandle::Kind::Missing)
            continue;
        return ::renameat(from.fd(), name.c_str(), to.fd(), target.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    }
}

// One pass over folder: its files and links go; each folder in it loses its files and links,
// its own folders move up into folder, and it goes. progress tells whether anything went.
int removeOneLevel(const FolderHandle& folder, const std::vector<std::string>& names, unsigned long& fresh,
                   bool& progress)
{
    int first = 0;
    const auto note = [&](int error) {
        if (error == 0)
            progress = true;
        else if (first == 0)
            first = error;
    };
    std::vector<std::string> inner;
    for (const std::string& name : names) {
        if (folder.kindOf(name) != FolderHandle::Kind::Folder) {
            note(removeEntry(folder.fd(), name));
            continue;
        }
        const FolderHandle sub = folder.child(name);
        if (!sub.isOpen()) {
            // Anything but a folder by now is removed itself.
            const bool swapped = sub.error() == ELOOP || sub.error() == ENOTDIR;
            note(swapped ? removeEntry(folder.fd(), name) : sub.error() == ENOENT ? 0 : sub.error());
            continue;
        }
        if (const int error = listNames(sub.fd(), inner)) {
            note(error);
            continue;
        }
        for (const std::string& entry : inner) {
            if (sub.kindOf(entry) == FolderHandle::Kind::Folder)
                note(moveUp(sub, entry, folder, fresh));
            else
                note(removeEntry(sub.fd(), entry));
        }
        note(removeFolder(folder.fd(), name));
    }
    return first;
}

// Empties folder pass by pass until nothing is left or a pass gets nowhere.
int emptyFolder(const FolderHandle& folder)
{
    unsigned long fresh = 0;
    std::vector<std::string> names;
    for (;;) {
        if (const int error = listNames(folder.fd(), names))
            return error;
        if (names.empty())
            return 0;
        bool progress = false;
        const int error = removeOneLevel(folder, names, fresh, progress);
        if (!progress)
            return error != 0 ? error : ENOTEMPTY;
    }
}

} // namespace

FolderHandle::FolderHandle(int fd, int error)
    : m_fd(fd)
    , m_error(fd >= 0 ? 0 : error)
{
}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_error(std::exchange(other.m_error, EBADF))
{
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = std::exchange(other.m_error, EBADF);
    }
    return *this;
}

FolderHandle FolderHandle::open(const std::string& path)
{
    const int fd = ::open(path.c_str(), kFolderFlags);
    return FolderHandle(fd, errno);
}

FolderHandle FolderHandle::child(const std::string& name) const
{
    if (m_fd < 0)
        return FolderHandle(-1, m_error);
    const int fd = ::openat(m_fd, name.c_str(), kFolderFlags | O_NOFOLLOW);
    // A link is told as one, also where O_DIRECTORY is looked at first.
    if (fd < 0 && errno == ENOTDIR && kindOf(name) == Kind::Link)
        return FolderHandle(-1, ELOOP);
    return FolderHandle(fd, errno);
}

FolderHandle FolderHandle::childMade(const std::string& name) const
{
    FolderHandle folder = child(name);
    if (folder.isOpen() || folder.error() != ENOENT)
        return folder;
    if (::mkdirat(m_fd, name.c_str(), 0777) != 0 && errno != EEXIST)
        return FolderHandle(-1, errno);
    return child(name);
}

FolderHandle FolderHandle::childFollowed(const std::string& name) const
{
    if (m_fd < 0)
        return FolderHandle(-1, m_error);
    const int fd = ::openat(m_fd, name.c_str(), kFolderFlags);
    return FolderHandle(fd, errno);
}

FolderHandle FolderHandle::duplicate() const
{
    if (m_fd < 0)
        return FolderHandle(-1, m_error);
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    return FolderHandle(fd, errno);
}

bool FolderHandle::holdsAt(const std::string& name, const FolderHandle& folder) const
{
    struct stat standing {};
    struct stat held {};
    return m_fd >= 0 && folder.m_fd >= 0 && ::fstatat(m_fd, name.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISDIR(standing.st_mode) && ::fstat(folder.m_fd, &held) == 0 && standing.st_dev == held.st_dev
        && standing.st_ino == held.st_ino;
}

bool FolderHandle::isSameAs(const FolderHandle& other) const
{
    struct stat mine {};
    struct stat theirs {};
    return m_fd >= 0 && other.m_fd >= 0 && ::fstat(m_fd, &mine) == 0 && ::fstat(other.m_fd, &theirs) == 0
        && mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

int FolderHandle::remove(const std::string& name) const
{
    return m_fd < 0 ? m_error : removeEntry(m_fd, name);
}

FolderHandle::Kind FolderHandle::kindOf(const std::string& name) const
{
    struct stat info {};
    if (::fstatat(m_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::Missing;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    if (S_ISREG(info.st_mode))
        return Kind::File;
    if (S_ISLNK(info.st_mode))
        return Kind::Link;
    return Kind::Other;
}

std::vector<std::string> FolderHandle::names() const
{
    std::vector<std::string> names;
    list(names);
    return names;
}

int FolderHandle::list(std::vector<std::string>& names) const
{
    if (m_fd < 0) {
        names.clear();
        return m_error;
    }
    const int error = listNames(m_fd, names);
    if (error != 0)
        names.clear();
    return error;
}

std::string FolderHandle::place() const
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", m_fd);
    char place[PATH_MAX];
    const ssize_t length = ::readlink(link, place, sizeof place - 1);
    return length > 0 ? std::string(place, static_cast<std::size_t>(length)) : std::string();
}

int FolderHandle::removeTree(const std::string& name) const
{
    if (m_fd < 0)
        return m_error;
    if (kindOf(name) != Kind::Folder)
        return removeEntry(m_fd, name);
    const FolderHandle folder = child(name);
    if (!folder.isOpen()) {
        const bool swapped = folder.error() == ELOOP || folder.error() == ENOTDIR;
        return swapped ? removeEntry(m_fd, name) : folder.error() == ENOENT ? 0 : folder.error();
    }
    if (const int error = emptyFolder(folder))
        return error;
    return removeFolder(m_fd, name);
}

} // namespace platform
