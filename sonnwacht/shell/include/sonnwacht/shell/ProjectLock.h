#pragma once
// Keeps a project open in one program at a time: an advisory lock (flock) on the file
// "Sonnwacht.lock" in the open project's folder. The kernel lets go of it when the program
// ends, however it ends, so a killed program never leaves its project locked.
//
// The lock file is a regular file of this user with mode 0600, opened without following a
// link: a link, a folder or a file of another user in its place would give no lock (or one
// that others could take), so it is refused (NotALockFile), and a lock file of ours that
// others may read is made 0600.
//
// Usage:
//   ProjectLock lock;
//   if (lock.acquire(projectPath) != ProjectLock::Result::Held) ...refuse or open unlocked...
//   lock.release();   // when the project closes

#include <string>

class ProjectLock {
public:
    enum class Result {
        Held,          // this program holds the folder's lock now
        HeldElsewhere, // another program holds it
        NotALockFile,  // something else stands in the lock file's place: a link, a folder,
                       // a file of another user, a file with a second name
        Unlockable,    // no lock file could be made (a read-only folder without one, for
                       // instance)
    };

    static constexpr const char* FileName = "Sonnwacht.lock";

    ProjectLock() = default;
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;
    // Takes over other's lock; the lock this one held so far is let go.
    ProjectLock& operator=(ProjectLock&& other) noexcept;

    // The lock file of a project folder.
    static std::string PathIn(const std::string& projectPath);

    // Takes the lock of this project folder. The lock held so far is let go once the new one is
    // held, and kept when the new one is refused; the lock file held already stays held.
    Result acquire(const std::string& projectPath);
    void release();

    bool isHeld() const { return m_fd >= 0; }
    // True when this object holds the lock file of that project folder.
    bool holds(const std::string& projectPath) const;

private:
    int m_fd = -1;
};
