#pragma once
// A scratch folder of this process in the private temporary folder
// (Paths::privateTempFolder()): "<prefix>-XXXXXX", removed with everything in it when the
// object goes. While the object lives the process holds a lock on the folder (flock on the
// folder itself, so nothing is added to it), which the kernel lets go when the process ends,
// however it ends. A killed process thus leaves its folder unheld, and removeAbandoned at the
// next start removes it, never the folder of a process still running.
//
// The same works in a folder shared with others (the temporary folder itself): there only
// folders of the given prefix that belong to this user are ever removed.

#include <string>

namespace platform {

class ScratchFolder {
public:
    // prefix: lower-case letters only.
    explicit ScratchFolder(const std::string& prefix);
    // In base instead of the private temporary folder.
    ScratchFolder(const std::string& base, const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when no folder could be made.
    const std::string& path() const { return m_path; }

    // Removes every scratch folder in the private temporary folder that no process holds.
    static void removeAbandoned();
    // Removes the unheld folders "<prefix>-XXXXXX" of this user in base.
    static void removeAbandoned(const std::string& base, const std::string& prefix);

private:
    std::string m_path;
    int m_lock = -1;
};

} // namespace platform
