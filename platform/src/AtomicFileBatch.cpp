#include "platform/AtomicFileBatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

bool syncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

} // namespace

AtomicFileBatch::~AtomicFileBatch()
{
    discard();
}

bool AtomicFileBatch::stage(const std::string& givenPath, std::string_view bytes, const std::string& scratch)
{
    const std::string path = followLinks(givenPath);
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
    if (temporary.empty()) {
        temporary = folder + "/." + name + ".XXXXXX";
        fd = ::mkstemp(temporary.data());
    } else {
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

bool AtomicFileBatch::commit()
{
    // The first fsync commits the journal with the placement of every staged file's data;
    // the others then find theirs already on disk.
    for (const Staged& staged : m_staged) {
        if (!syncFile(staged.temporary)) {
            discard();
            return false;
        }
    }
    for (std::size_t i = 0; i < m_staged.size(); ++i) {
        if (::rename(m_staged[i].temporary.c_str(), m_staged[i].target.c_str()) != 0) {
            m_staged.erase(m_staged.begin(), m_staged.begin() + static_cast<std::ptrdiff_t>(i));
            discard();
            return false;
        }
    }
    m_staged.clear();
    return true;
}

void AtomicFileBatch::discard()
{
    for (const Staged& staged : m_staged)
        ::unlink(staged.temporary.c_str());
    m_staged.clear();
}

} // namespace platform
