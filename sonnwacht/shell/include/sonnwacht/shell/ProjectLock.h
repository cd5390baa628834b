#pragma once
// Keeps a project open in one program at a time: an advisory lock (flock) on the file
// "Sonnwacht.lock" in the open project's folder. The kernel lets go of it when the program
// ends, however it ends, so a killed program never leaves its project locked.
//
// Usage:
//   ProjectLock lock;
//   if (lock.acquire(projectPath) == ProjectLock::Result::HeldElsewhere) ...refuse...
//   lock.release();   // when the project closes

#include <string>

class ProjectLock {
public:
    enum class Result {
        Held,          // this program holds the folder's lock now
        HeldElsewhere, // another program holds it
        Unlockable,    // no lock could be made (a read-only folder, for instance)
    };

    static constexpr const char* FileName = "Sonnwacht.lock";

    ProjectLock() = default;
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // Takes the lock of this project folder. The lock held so far is let go once the new one is
    // held, and kept when the new one is refused; the folder held already stays held.
    Result acquire(const std::string& projectPath);
    void release();

private:
    int m_fd = -1;
    std::string m_folder;
};
