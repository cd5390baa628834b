#pragma once
// A folder's content copied into another folder through the two opened folders only: every
// folder below is opened from its parent without following a link, listed, and each entry is
// looked at (fstatat), made and copied relative to the descriptors (openat, mkdirat, symlinkat),
// never again by a path. A link swapped in for a folder of the source between the look and the
// act meets the link itself, never its target.
//
// Folders are copied as folders, regular files with their bytes, permission bits (not the set-id
// and sticky bits) and last-write time, links as links (their text, never followed). Anything
// else (a FIFO, a device, a socket) is not copied: the copy fails with ENOTSUP. A folder of the
// source that is the copy's own folder (reached through a link) is left out. While the copy runs, every
// folder it made stays writable for its owner, so a source whose folders are read-only by mode
// can be copied and what was made can be removed; keepModes() gives them the source's modes once
// the copy is where it stays.
//
// Usage:
//   platform::FolderCopy copy(leaveOut);
//   if (!copy.copy(source, made)) ...copy.failure() names the entry and the side...
//   ...move `made` into place...
//   copy.keepModes(made);

#include "platform/FolderHandle.h"

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace platform {

class FolderCopy {
public:
    // An entry that stays out of the copy, with all that lies below it: its path below the
    // source ("Ertrag/2005/x") and what stands there, a link taken as itself.
    using LeaveOut = std::function<bool(const std::string& relative, FolderHandle::Kind kind)>;
    // Folders deeper below the source than this are not copied (ENAMETOOLONG): the walk holds
    // two descriptors per level.
    static constexpr int kMaxDepth = 64;

    // Where the copy failed: the entry's path below the source and the copy (empty for the
    // source folder itself), whether reading the source or making the copy failed, and the error
    // as the system gave it.
    struct Failure {
        std::string relative;
        bool atSource = false;
        int error = 0;
    };

    explicit FolderCopy(LeaveOut leaveOut);

    // Copies everything in from that leaveOut does not name into to (a folder the caller made,
    // empty). False at the first failure (failure()); what was made stays, for the caller to
    // remove with the folder it made.
    bool copy(const FolderHandle& from, const FolderHandle& to);
    const Failure& failure() const { return m_failure; }
    // Gives every folder the copy made, and to itself, the mode of its source, each below before
    // the one above it (opened from to without following a link). 0, or the errno of the first
    // that failed.
    int keepModes(const FolderHandle& to) const;

private:
    struct MadeFolder {
        std::string relative;
        mode_t mode;
    };
    bool copyFolder(const FolderHandle& from, const FolderHandle& to, const std::string& relative, int depth);
    bool copyEntry(const FolderHandle& from, const FolderHandle& to, const std::string& name,
                   const std::string& relative, int depth);
    bool copySubfolder(const FolderHandle& from, const FolderHandle& to, const std::string& name,
                       const std::string& relative, int depth);
    bool copyLink(const FolderHandle& from, const FolderHandle& to, const std::string& name,
                  const std::string& relative);
    bool fail(const std::string& relative, bool atSource, int error);

    LeaveOut m_leaveOut;
    Failure m_failure;
    std::string m_seamFolder;
    // The copy's own folder, which a source that holds it (through a link) does not pass on.
    dev_t m_copyDevice = 0;
    ino_t m_copyInode = 0;
    // In the order they were finished: a folder after every folder below it; the source folder's
    // own mode last.
    std::vector<MadeFolder> m_made;
};

} // namespace platform
