#pragma once
// Paths are built with "/".

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

class Paths {
public:
    // Joins with exactly one "/" between the parts.
    static std::string join(std::string_view a, std::string_view b);
    // Creates the folder and its parents; an existing folder is no error.
    static bool createFolder(const std::string& path);
    static bool exists(const std::string& path);
    static bool isFolder(const std::string& path);
    // Where a path finally lies, every link followed; empty when it does not exist.
    static std::string physical(const std::string& path);
    // Where an open folder (or file) lies, every link followed, as the system names it for the
    // descriptor; empty when it does not say.
    static std::string placeOf(int fd);
    // path is folder or lies below it, component by component (both written alike, e.g. as
    // physical gives them).
    static bool isAtOrBelow(std::string_view path, std::string_view folder);
    // The process's working folder.
    static std::string workingFolder();
    // The folder of the library or program whose code lies at address (where the helper
    // programs a library starts lie beside it); empty when it cannot be told.
    static std::string folderOfCode(const void* address);
    // A private per-user temporary folder: "$TMPDIR/sonnwacht-<uid>" (else below /tmp), a
    // folder of ours with mode 0700, created on first use. When that name is taken by anything
    // else, one fallback folder "sonnwacht-XXXXXX" is made there for the rest of the process
    // and removed when it exits. Empty when neither can be made.
    static std::string privateTempFolder();
    // The home folder of the user running the process: $HOME when it is absolute, else the one
    // the user's passwd entry names; empty when neither names one.
    static std::string homeFolder();
    // True when others than `user` could change what lies at path: on the way to it (path
    // itself included; links resolved) a folder writable by everyone and not owned by `user`
    // holds the next folder of the way, and that is missing, not `user`'s, or others may
    // rename it (the folder is not sticky). A data folder there is not the user's alone.
    static bool isInFolderOfOthers(const std::string& path, uid_t user);
    // The path up to and including its first component named `component`, plus "/Data";
    // empty when no component has that name.
    static std::string dataFolderFor(const std::string& workingFolder, const std::string& component);
};

} // namespace platform
