/*
 * POSIX file-system helpers: joining paths, making and testing folders, and finding the home and
 * working folders. Other helpers provide a per-user private temporary folder, check whether a path
 * passes through folders others can write, and resolve real paths and what an open descriptor
 * names. Failures come back as an empty string or false rather than exceptions.
 */
#include "platform/Paths.h"

#include "JournalPathRule.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

std::string Paths::folderOfCode(const void* address)
{
    Dl_info info{};
    // dladdr finds the loaded file that contains the address; its folder is returned. The result
    // is empty when none is found or the name has no slash.
    if (::dladdr(address, &info) == 0 || !info.dli_fname)
        return std::string();
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Paths::join(std::string_view a, std::string_view b)
{
    // Examples: join("/a/", "/b") gives "/a/b" and join("/", "b") gives "/b"; if one side is
    // empty, the other is returned unchanged.
    if (a.empty())
        return std::string(b);
    if (b.empty())
        return std::string(a);
    std::string result(a);
    // Trailing slashes are stripped, but a lone "/" is kept.
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    while (!b.empty() && b.front() == '/')
        b.remove_prefix(1);
    if (result != "/")
        result += '/';
    result += b;
    return result;
}

bool Paths::createFolder(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    // Success is judged by a folder being there afterwards, so an existing folder counts and a
    // file in the way fails.
    return fs::is_directory(path, ec);
}

bool Paths::exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

bool Paths::isFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::string Paths::workingFolder()
{
    std::error_code ec;
    // On failure current_path yields an empty path, so this returns an empty string.
    return fs::current_path(ec).string();
}

namespace {

std::string temporaryRoot()
{
    const char* base = std::getenv("TMPDIR");
    // TMPDIR is used only when it is an absolute path.
    return base && *base == '/' ? std::string(base) : std::string("/tmp");
}

// True when path names, without following a link, a folder of ours that only we may enter.
// One just made by us is given mode 0700 first (mkdir's mode passed the umask).
bool isPrivateFolder(const std::string& path, bool madeByUs)
{
    // O_NOFOLLOW makes a link at the name fail to open, and fstat then checks the very object that
    // was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && info.st_uid == ::getuid();
    if (ok && madeByUs)
        ok = ::fchmod(fd, 0700) == 0 && ::fstat(fd, &info) == 0;
    ::close(fd);
    // The mask keeps the setuid, setgid and sticky bits, so the mode must be exactly 0700.
    return ok && (info.st_mode & 07777) == 0700;
}

struct Fallback {
    std::string folder;
    pid_t owner = 0;
};

Fallback& fallback()
{
    static Fallback theFallback;
    return theFallback;
}

void removeFallback()
{
    const Fallback& made = fallback();
    // A child made by fork ends without taking its parent's folder along.
    if (made.folder.empty() || made.owner != ::getpid())
        return;
    std::error_code ignored;
    fs::remove_all(made.folder, ignored);
}

} // namespace

std::string Paths::privateTempFolder()
{
    static std::mutex mutex;
    // Serialises callers so that two threads cannot each make a fallback folder.
    std::lock_guard lock(mutex);
    const std::string root = temporaryRoot();
    const std::string folder = join(root, "sonnwacht-" + std::to_string(::getuid()));
    const bool made = ::mkdir(folder.c_str(), 0700) == 0;
    // errno is read only when mkdir failed. EEXIST lets an existing folder be reused if it passes
    // the check, without a chmod.
    if ((made || errno == EEXIST) && isPrivateFolder(folder, made))
        return folder;
    // The name is taken by something that is not our private folder (another user's folder, a
    // link, a file): one folder of our own for the rest of the process, removed at its end.
    Fallback& own = fallback();
    if (own.folder.empty()) {
        std::string pattern = join(root, "sonnwacht-XXXXXX");
        // If no unique folder can be made, an empty string is returned.
        if (!::mkdtemp(pattern.data()) || !isPrivateFolder(pattern, true))
            return {};
        own.folder = pattern;
        own.owner = ::getpid();
        // The atexit handler is registered once, because the folder is set only on this path.
        std::atexit(removeFallback);
    }
    return own.folder;
}

std::string Paths::homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when there is no fixed limit; 16384 bytes are used then.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir
        || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

bool Paths::isInFolderOfOthers(const std::string& path, uid_t user)
{
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(fs::path(path), ec);
    // A path that cannot be resolved, or that stays relative, counts as lying in others' folders.
    if (ec || !full.is_absolute())
        return true;
    fs::path folder = full.root_path();
    // The walk goes from the root down. Under a parent writable by others and not owned by the
    // user, the next part must be a folder of the user's inside a sticky parent. Example: /tmp
    // (sticky, root's) then /tmp/x owned by the user passes; owned by someone else it returns
    // true.
    for (const fs::path& part : full.relative_path()) {
        struct stat parent {};
        if (::lstat(folder.c_str(), &parent) != 0)
            return false; // from here on everything is still to be made, inside a folder judged already
        folder /= part;
        if ((parent.st_mode & S_IWOTH) == 0 || parent.st_uid == user)
            continue;
        struct stat next {};
        if ((parent.st_mode & S_ISVTX) == 0 || ::lstat(folder.c_str(), &next) != 0 || !S_ISDIR(next.st_mode)
            || next.st_uid != user)
            return true;
    }
    // The place itself, open to everyone and someone else's.
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && (info.st_mode & S_IWOTH) != 0 && info.st_uid != user;
}

std::string Paths::dataFolderFor(const std::string& workingFolder, const std::string& component)
{
    const fs::path path(workingFolder);
    fs::path prefix;
    // Example: "/home/u/proj/Tool/bin" with component "Tool" gives "/home/u/proj/Tool/Data". The
    // first match wins, and no match gives an empty string.
    for (const auto& part : path) {
        prefix /= part;
        if (part == component)
            return join(prefix.string(), "Data");
    }
    return {};
}

std::string Paths::physical(const std::string& path)
{
    // realpath allocates the result when given nullptr; it is freed after copying.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string result(real);
    std::free(real);
    return result;
}

std::string Paths::placeOf(int fd)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char place[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), place, sizeof place);
    // readlink does not terminate the string, and a length filling the buffer may be truncated, so
    // it is rejected. Targets not starting with '/', such as pipes or sockets, are rejected too.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof place || place[0] != '/')
        return {};
    return std::string(place, static_cast<std::size_t>(length));
}

bool Paths::isAtOrBelow(std::string_view path, std::string_view folder)
{
    // An empty folder matches nothing, and the folder itself counts as at it.
    return !folder.empty() && (path == folder || JournalPathRule::isBelow(path, folder));
}

} // namespace platform
