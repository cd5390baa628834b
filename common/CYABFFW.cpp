/*
 * Puts Qt's non-native directory dialog behind a browse-for-folder interface. The constructor only
 * stores its arguments. DoModal picks a starting folder, shows the dialog through the GUI bridge
 * and stores the choice, and GetFolderPath returns it. An initial folder wins over the
 * special-folder id.
 */
#include "CYABFFW.h"

#include "platform/GuiBridge.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QString>

namespace {

// The shell's special-folder ids (CSIDL) that have a counterpart here.
QString specialFolder(int id)
{
    switch (id) {
    case 0x0000: // CSIDL_DESKTOP
    case 0x0010: // CSIDL_DESKTOPDIRECTORY
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case 0x0005: // CSIDL_PERSONAL
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case 0x000d: // CSIDL_MYMUSIC
        return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    case 0x0027: // CSIDL_MYPICTURES
        return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    case 0x0028: // CSIDL_PROFILE
        return QDir::homePath();
    case 0x0011: // CSIDL_DRIVES
        return QDir::rootPath();
    // An id not listed here gives an empty start, so the dialog picks its own first folder.
    default:
        return QString();
    }
}

} // namespace

CYABFFW::CYABFFW(const std::string& title, unsigned int flags, QWidget* owner, int rootFolderId,
                 const std::string& initialFolder)
    : m_flags(flags)
    , m_title(title)
    , m_owner(owner)
    , m_rootFolderId(rootFolderId)
    , m_initialFolder(initialFolder)
{
}

int CYABFFW::DoModal()
{
    // Cleared first, so a cancelled dialog leaves GetFolderPath empty instead of returning an
    // earlier choice.
    m_folderPath.clear();
    return platform::GuiBridge::call([this]() -> int {
        QString start = QString::fromStdString(m_initialFolder);
        if (start.isEmpty() && m_rootFolderId != 0)
            start = specialFolder(m_rootFolderId);
        // Qt's own dialog, the same on every desktop (and drivable in headless tests).
        const QString chosen = QFileDialog::getExistingDirectory(
            m_owner, QString::fromStdString(m_title), start,
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (chosen.isEmpty())
            return 2;
        m_folderPath = QDir::toNativeSeparators(chosen).toStdString();
        // For a chosen "/home/u/Music" the path is kept whole with native separators, and the
        // display name is "Music".
        m_displayName = QDir(chosen).dirName().toStdString();
        return 1;
    });
}

std::string CYABFFW::GetFolderPath() const
{
    return m_folderPath;
}
