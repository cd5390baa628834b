/*
 * Derives the project and settings folders from the host and project parameter blocks it points
 * to, without owning them. Each folder comes back with a trailing '/', or empty when its block is
 * missing or its folder is not absolute. It also reads a file's local modification time and
 * decides whether a file has settled.
 */
#include "FileLocations.h"

#include "CLayoutor_PARAMETERS.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>

namespace layoutor {
namespace {

// Only an absolute folder names a place: a record's untouched default ("C:\\") or an empty
// folder would lead into the working folder or to the root.
bool isAbsolute(std::string_view folder)
{
    // Here absolute means that the folder starts with '/'.
    return !folder.empty() && folder.front() == '/';
}

std::string asFolder(std::string folder)
{
    // The trailing '/' lets a file name be appended directly, and an empty folder stays empty so
    // that callers see it as unknown.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

void FileLocations::SetBlocks(const CLayoutor_PARAMETERS* pHostBlock,
                              const CLayoutor_PARAMETERS* pProjectBlock)
{
    m_pHostBlock = pHostBlock;
    m_pProjectBlock = pProjectBlock;
}

std::string FileLocations::ProjectFolder() const
{
    // An empty project name would otherwise name the parent folder.
    if (!m_pProjectBlock || !isAbsolute(m_pProjectBlock->chProjectFolder.view())
        || m_pProjectBlock->chProjectName.empty())
        return std::string();
    return asFolder(platform::Paths::join(m_pProjectBlock->chProjectFolder.view(),
                                          m_pProjectBlock->chProjectName.view()));
}

std::string FileLocations::SettingsFolder() const
{
    if (!m_pHostBlock || !isAbsolute(m_pHostBlock->chSettingsFolder.view()))
        return std::string();
    return asFolder(m_pHostBlock->chSettingsFolder.str());
}

std::string FileLocations::Caption() const
{
    return m_pHostBlock && m_pHostBlock->pszAppName ? m_pHostBlock->pszAppName : std::string();
}

bool FileLocations::HasHostWindow() const
{
    return m_pHostBlock && m_pHostBlock->pParent;
}

bool FileLocations::GetModificationTime(const std::string& path, platform::DateTime& time)
{
    const QFileInfo info(QString::fromStdString(path));
    // Missing paths and folders give false and leave time unchanged.
    if (path.empty() || !info.isFile())
        return false;
    const QDateTime modified = info.lastModified().toLocalTime();
    if (!modified.isValid())
        return false;
    time = platform::DateTime::fromQDateTime(modified);
    return time.isValid();
}

bool FileLocations::IsSettled(const platform::DateTime& modified)
{
    // A file is settled only after more than three seconds. A file modified at 10:00:00 is not
    // settled at exactly 10:00:03, and an invalid time never is.
    return modified.isValid() && platform::Clock::now() > modified.addSeconds(3);
}

} // namespace layoutor
