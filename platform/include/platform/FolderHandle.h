#pragma once
// A folder held by its descriptor: opened once, and from then on looked into, changed and
// emptied relative to that descriptor (openat, fstatat, unlinkat, renameat). A folder below it
// is opened without following a link at its name, so a link swapped in for a folder between a
// check and the act that follows cannot lead the act anywhere else: it meets the link itself,
// never its target.

#include <cerrno>
#include <string>
#include <vector>

namespace platform {

class FolderHandle {
public:
    // The folder at path; links on the way to it are followed (a path of the caller's own).
    static FolderHandle open(const std::string& path);
    // The folder name in this one; a link standing there is not followed (ELOOP), nor is anything
    // taken that is no folder (ENOTDIR). Below a folder not open: its open's error.
    FolderHandle child(const std::string& name) const;
    // The same, made first where nothing stands at name (mode 0777 less the umask). Not open: the
    // error of the make or the open.
    FolderHandle childMade(const std::string& name) const;
    // The folder name in this one, a link standing there followed (a link of the caller's own).
    FolderHandle childFollowed(const std::string& name) const;
    // A second descriptor of the same open folder (closed with its own owner).
    FolderHandle duplicate() const;

    // None, with error as the reason (for a caller that found out itself why there is none).
    static FolderHandle notOpen(int error) { return FolderHandle(-1, error); }

    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // The errno of the failed open; 0 when it is open.
    int error() const { return m_error; }

    // What stands at name in this folder, a link taken as itself.
    enum class Kind { Missing, Folder, File, Link, Other };
    Kind kindOf(const std::string& name) const;
    // The names in this folder, without "." and "..".
    std::vector<std::string> names() const;
    // The same into names; 0 or the errno of the failed listing (names then empty).
    int list(std::vector<std::string>& names) const;
    // Where the folder lies now, every link followed; empty when the system does not say.
    std::string place() const;
    // The folder standing at name in this one (a folder itself, not a link) is `folder`.
    bool holdsAt(const std::string& name, const FolderHandle& folder) const;
    // Both descriptors are of the same folder.
    bool isSameAs(const FolderHandle& other) const;

    // Removes what stands at name when it is no folder; a link is removed itself. 0 when nothing
    // stands there any more (found out without writing: a disk mounted read-only refuses even the
    // unlink of a name that is not there), else the errno of the call that failed.
    int remove(const std::string& name) const;

    // Removes name with everything below it; a link is removed itself, never followed. Three
    // descriptors at most whatever the depth, and work in proportion to the entries: each
    // folder's folders are moved up into the one removed (under names of their own) before it
    // goes, so no walk descends more than one level. 0 when nothing stands there any more (found
    // out without writing, as with remove), else the errno of the first call that failed (of the
    // open, for a folder not open).
    int removeTree(const std::string& name) const;

private:
    FolderHandle(int fd, int error);

    int m_fd = -1;
    int m_error = EBADF;
};

} // namespace platform
