/*
 * Normalises the paths a batch journal may name and judges them against the scope. plain rewrites
 * an absolute path, resolving ".." only across real folders it lstats. isPlain checks a path
 * without touching the disk. The constructor stores the scope's folder and files in plain form,
 * and the allows checks compare candidates against them using the string helpers folderOf, nameOf,
 * isBelow and isScratchOf.
 */
#include "JournalPathRule.h"

#include <sys/stat.h>

#include <string_view>

namespace platform {
namespace {

// Calls each(component) for every component between the slashes of an absolute path, the
// empty ones included; false as soon as each does.
template <typename Each>
bool forEachComponent(std::string_view path, Each each)
{
    // Starting at 1 skips the leading slash, and `start <= size` yields a trailing empty
    // component: "/a/" gives "a" and "", and "/" gives one empty component.
    for (std::size_t start = 1; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (!each(path.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

bool usableInJournal(std::string_view path)
{
    // plain and isPlain refuse any path holding a tab, line feed or carriage return.
    return path.find_first_of("\t\n\r") == std::string_view::npos;
}

// A scratch file of the file named `base`: "." + base + "." + more, or a scratch file of one
// ("..base.adjust.XXXXXX", the temporary of a prescribed scratch file).
bool isScratchOf(std::string_view name, std::string_view base)
{
    // Leading dots are stripped one at a time, testing after each: with base "base",
    // "..base.adjust.XXXXXX" fails after one dot and matches after two. At least one character
    // must follow the dot, so ".base." does not match.
    while (name.size() > 1 && name.front() == '.') {
        name.remove_prefix(1);
        if (name.size() > base.size() + 1 && name.compare(0, base.size(), base) == 0 && name[base.size()] == '.')
            return true;
    }
    return false;
}

} // namespace

JournalPathRule::JournalPathRule(const AtomicFileBatch::JournalScope& scope)
    : m_folder(plain(scope.folder))
{
    // A file that cannot be written plainly is dropped, and an unplain folder is stored empty.
    for (const std::string& file : scope.files) {
        std::string path = plain(file);
        if (!path.empty())
            m_files.push_back(std::move(path));
    }
}

std::string JournalPathRule::plain(const std::string& path)
{
    if (path.empty() || path.front() != '/' || !usableInJournal(path))
        return {};
    std::string result;
    const bool written = forEachComponent(path, [&result](std::string_view part) {
        if (part.empty() || part == ".")
            return true;
        if (part != "..") {
            result.append("/").append(part);
            return true;
        }
        // ".." at the root stays at the root.
        if (result.empty())
            return true; // "/.." is "/"
        struct stat info {};
        // The folder before ".." must be a real folder, not a link and not missing, or the whole
        // result is empty. For example, "/a/b/../c" becomes "/a/c" when /a/b is a folder.
        if (::lstat(result.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
        // Cutting "/a" this way leaves it empty, which is returned as "/".
        result.resize(result.rfind('/'));
        return true;
    });
    if (!written)
        return {};
    return result.empty() ? std::string("/") : result;
}

bool JournalPathRule::isPlain(const std::string& path)
{
    // Refuses "" and "/" as well.
    if (path.size() < 2 || path.front() != '/' || !usableInJournal(path))
        return false;
    // A trailing slash gives an empty last component and so fails.
    return forEachComponent(path, [](std::string_view part) { return !part.empty() && part != "." && part != ".."; });
}

bool JournalPathRule::allowsTarget(const std::string& path) const
{
    if (!isPlain(path))
        return false;
    // An empty or root scope folder allows no target by itself; only the listed files then count.
    if (m_folder.size() > 1 && isBelow(path, m_folder))
        return true;
    for (const std::string& file : m_files) {
        if (path == file)
            return true;
    }
    return false;
}

bool JournalPathRule::allowsTemporary(const std::string& temporary, const std::string& target)
{
    return isPlain(temporary) && isPlain(target) && folderOf(temporary) == folderOf(target)
        && isScratchOf(nameOf(temporary), nameOf(target));
}

bool JournalPathRule::allowsPendingTemporary(const std::string& path) const
{
    if (!isPlain(path))
        return false;
    // Below the folder, any name that AtomicFileBatch::isScratchName accepts will do, whatever
    // target it belongs to.
    if (m_folder.size() > 1 && isBelow(path, m_folder))
        return AtomicFileBatch::isScratchName(nameOf(path));
    for (const std::string& file : m_files) {
        if (folderOf(path) == folderOf(file) && isScratchOf(nameOf(path), nameOf(file)))
            return true;
    }
    return false;
}

std::string_view JournalPathRule::folderOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    // "/x" gives "/", "/p/x" gives "/p", and a path without a slash gives an empty folder.
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string_view JournalPathRule::nameOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool JournalPathRule::isBelow(std::string_view path, std::string_view folder)
{
    if (folder == "/")
        return path.size() > 1;
    // The folder itself is not below itself, since the path must be at least one character longer
    // than the folder plus its slash.
    return path.size() > folder.size() + 1 && path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
}

} // namespace platform
