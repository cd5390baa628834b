#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace platform {

std::string Paths::join(std::string_view a, std::string_view b)
{
    if (a.empty())
        return std::string(b);
    if (b.empty())
        return std::string(a);
    std::string result(a);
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
    return fs::current_path(ec).string();
}

std::string Paths::privateTempFolder()
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const char* base = std::getenv("TMPDIR");
    std::string root = base && *base ? base : "/tmp";
    const std::string folder = join(root, "sonnwacht-" + std::to_string(::getuid()));
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        ::mkdir(folder.c_str(), 0700);
    } else if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        // Someone else's file or link in our place: never use it, make a fresh folder.
        char tmpl[] = "/tmp/sonnwacht-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        return made ? std::string(made) : std::string();
    }
    ::chmod(folder.c_str(), 0700);
    return folder;
}

std::string Paths::dataFolderFor(const std::string& workingFolder, const std::string& component)
{
    const fs::path path(workingFolder);
    fs::path prefix;
    for (const auto& part : path) {
        prefix /= part;
        if (part == component)
            return join(prefix.string(), "Data");
    }
    return {};
}

} // namespace platform
