#pragma once
// "Yet another browse-for-folder wrapper": the folder dialog with an initial
// folder, on Qt's directory dialog. The shell's browse-callback messages have no counterpart.

#include <string>

class QWidget;

class CYABFFW {
public:
    // title: the dialog's caption ("" gives Qt's default); flags: the shell's browse flags
    // (kept, no effect: Qt's dialog always has an edit box); owner: the owner window or
    // nullptr; rootFolderId: 0 for no root, else a shell special-folder id (CSIDL) whose
    // folder becomes the starting folder when no initial folder is given; initialFolder: the
    // folder shown first ("" for none).
    CYABFFW(const std::string& title, unsigned int flags, QWidget* owner, int rootFolderId,
            const std::string& initialFolder);
    virtual ~CYABFFW() = default;

    // Shows the dialog modally (on the GUI thread; a worker thread waits). 1 (IDOK) when a
    // folder was chosen, 2 (IDCANCEL) when the dialog was cancelled.
    int DoModal();
    // The chosen folder's path (empty before a choice).
    std::string GetFolderPath() const;

private:
    unsigned int m_flags;
    std::string m_displayName;
    std::string m_title;
    QWidget* m_owner;
    std::string m_folderPath;
    int m_rootFolderId;
    std::string m_initialFolder;
};
