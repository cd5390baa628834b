#include "platform/ScratchFolder.h"

#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

namespace platform {
namespace {

constexpr int kAttempts = 10;

// "<lower-case letters>-" and the six characters mkdtemp puts in.
bool isScratchName(const std::string& name)
{
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string::npos || name.size() != dash + 7)
        return false;
    for (std::size_t i = 0; i < dash; ++i) {
        if (!std::islower(static_cast<unsigned char>(name[i])))
            return false;
    }
    for (std::size_t i = dash + 1; i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

// A scratch name of exactly that prefix.
bool isScratchNameOf(const std::string& name, const std::string& prefix)
{
    return isScratchName(name) && name.size() == prefix.size() + 7 && name.compare(0, prefix.size(), prefix) == 0;
}

int openFolder(const std::string& path)
{
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// True while path still names the folder open at fd.
bool stillNames(int fd, const std::string& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

// True while path still names the folder open at fd, and it is this user's.
bool stillNamesOurs(int fd, const std::string& path)
{
    struct stat open {};
    return stillNames(fd, path) && ::fstat(fd, &open) == 0 && open.st_uid == ::geteuid();
}

void removeTree(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// Removes every folder in base whose name is taken and that no process holds.
void removeUnheld(const std::string& base, const std::function<bool(const std::string&)>& taken)
{
    if (base.empty())
        return;
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(base.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            if (taken(entry->d_name))
                names.push_back(entry->d_name);
        }
        ::closedir(folder);
    }
    for (const std::string& name : names) {
        const std::string path = Paths::join(base, name);
        const int fd = openFolder(path);
        if (fd < 0)
            continue;
        // Held: its process still runs.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamesOurs(fd, path))
            removeTree(path);
        ::close(fd);
    }
}

} // namespace

ScratchFolder::ScratchFolder(const std::string& prefix)
    : ScratchFolder(Paths::privateTempFolder(), prefix)
{
}

ScratchFolder::ScratchFolder(const std::string& base, const std::string& prefix)
{
    if (base.empty())
        return;
    // A cleaner of another process may take the lock of a folder made a moment ago, before it
    // was held here, and remove the folder: then the lock taken here holds a folder that is
    // gone, and another one is made.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string pattern = Paths::join(base, prefix + "-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        const int fd = openFolder(pattern);
        if (fd < 0)
            continue;
        int locked = -1;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked == 0 && stillNames(fd, pattern)) {
            m_path = pattern;
            m_lock = fd;
            return;
        }
        ::close(fd);
    }
}

ScratchFolder::~ScratchFolder()
{
    if (m_path.empty())
        return;
    removeTree(m_path);
    ::close(m_lock);
}

void ScratchFolder::removeAbandoned()
{
    removeUnheld(Paths::privateTempFolder(), isScratchName);
}

void ScratchFolder::removeAbandoned(const std::string& base, const std::string& prefix)
{
    removeUnheld(base, [&prefix](const std::string& name) { return isScratchNameOf(name, prefix); });
}

} // namespace platform
