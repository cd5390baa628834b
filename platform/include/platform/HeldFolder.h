#pragma once
// A folder its owner holds for as long as it works in it (a project from its open to its close):
// opened once by its path, and from then on every folder below it is opened from it, one name at
// a time and without following a link, so a link swapped in for one of them later leads nowhere:
// the work meets the link and fails, never its target. The links right below it that the owner
// means to follow (the user's own "Ertrag" moved to another disk and linked back) are followed
// once, when it is opened, and held: from then on they lead where they led then, whatever stands
// at their names.

#include "platform/FolderHandle.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class HeldFolder {
public:
    // The folder at path (absolute, written plainly; a trailing "/" is dropped; links on the way
    // to it are followed, a path of the caller's own), and each of `links` (names in it) followed
    // once where a link stands there. Not open: error() says why.
    static std::shared_ptr<const HeldFolder> open(const std::string& path, const std::vector<std::string>& links = {});

    bool isOpen() const { return m_folder.isOpen(); }
    int error() const { return m_folder.error(); }
    // The path it was opened by, without a trailing "/".
    const std::string& path() const { return m_path; }
    const FolderHandle& folder() const { return m_folder; }
    // The folder a link at name (one of the links given to open) led to when this was opened;
    // nullptr where no link stood then, or it led to no folder.
    const FolderHandle* followed(const std::string& name) const;
    // path lies at or below path(), written plainly.
    bool contains(const std::string& path) const;

    // The folder at path (path() itself or a folder below it, written plainly), opened from this
    // one a component at a time without following a link, but for the links held, which lead to
    // their held folders. With make, a folder missing on the way is made. Not open: its error()
    // is that of the component that failed (ELOOP or ENOTDIR where a link or a file stands, EINVAL
    // for a path not below this folder), and failedAt, when given, receives that component's path.
    FolderHandle folderAt(const std::string& path, bool make, std::string* failedAt = nullptr) const;

private:
    std::string m_path;
    FolderHandle m_folder;
    std::map<std::string, FolderHandle> m_followed;
};

} // namespace platform
