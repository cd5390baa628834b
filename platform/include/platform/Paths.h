#pragma once
// Paths are built with "/".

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
    // The process's working folder.
    static std::string workingFolder();
    // A private per-user temporary folder (mode 0700), created on first use.
    static std::string privateTempFolder();
    // The path up to and including its first component named `component`, plus "/Data";
    // empty when no component has that name.
    static std::string dataFolderFor(const std::string& workingFolder, const std::string& component);
};

} // namespace platform
