#include "YieldFolderSwap.h"

#include "CKel_Standard1.h"
#include "sonnwacht/data/CErtragFile.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool isFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

// The day-yield file's path below the folder: "<year>/<d>_<m>_<y>.yek".
std::string relativePath(const platform::DateTime& date, const std::string& yieldFolder)
{
    const std::string full = CErtragFile::PathOf(date);
    return full.substr(yieldFolder.size());
}

} // namespace

YieldFolderSwap::YieldFolderSwap(const std::string& projectPath)
    : m_yield(projectPath + "Ertrag")
    , m_aside(projectPath + "Ertrag_tmp")
{
}

bool YieldFolderSwap::restoreLeftOver() const
{
    if (!isFolder(m_aside))
        return true;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(m_aside, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec))
            continue;
        const fs::path target = fs::path(m_yield) / fs::relative(it->path(), m_aside, ec);
        if (ec || fs::exists(fs::symlink_status(target, ec)))
            continue;
        fs::create_directories(target.parent_path(), ec);
        fs::rename(it->path(), target, ec);
        ec.clear();
    }
    return CKel_Standard1::DeleteFolder(m_aside, true, true);
}

bool YieldFolderSwap::moveAside() const
{
    std::error_code ec;
    if (isFolder(m_yield)) {
        if (!CKel_Standard1::MoveFolder(m_aside, m_yield, true, true))
            return false;
    } else if (!fs::create_directory(m_aside, ec)) {
        return false;
    }
    if (!fs::create_directory(m_yield, ec)) {
        // Put the old files back so the project stays as it was.
        fs::rename(m_aside, m_yield, ec);
        return false;
    }
    return true;
}

bool YieldFolderSwap::makeYearFolder(int year) const
{
    std::error_code ec;
    fs::create_directories(fs::path(m_yield) / std::to_string(year), ec);
    return !ec;
}

bool YieldFolderSwap::moveBack(const platform::DateTime& date) const
{
    const std::string relative = relativePath(date, m_yield);
    const std::string from = m_aside + relative;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(from, ec)))
        return false;
    const std::string to = m_yield + relative;
    fs::rename(from, to, ec);
    // Days are moved back ahead of their entering, so a new year's folder may not exist yet.
    if (ec == std::errc::no_such_file_or_directory && makeYearFolder(date.year()))
        fs::rename(from, to, ec);
    return !ec;
}

bool YieldFolderSwap::removeAside() const
{
    return CKel_Standard1::DeleteFolder(m_aside, true, true);
}
