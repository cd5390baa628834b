#pragma once
// Keeps a project open in one program at a time: an advisory lock (flock) on the file
// "Sonnwacht.lock" in the open project's folder, and on the project folder itself as the open
// holds it. The kernel lets go of them when the program ends, however it ends, so a killed
// program never leaves its project locked.
//
// The lock file is opened in the folder held (platform::HeldFolder), so the lock is that very
// folder's; it is a regular file of this user with mode 0600, opened without following a link:
// a link, a folder or a file of another user in its place would give no lock (or one that others
// could take), so it is refused (NotALockFile), and a lock file of ours that others may read is
// made 0600. Once locked, its name must still hold it (it may have been removed or replaced
// meanwhile, and another program would lock the file at that name): else it is opened again.
// The folder's own lock stands where no lock file can be made (a read-only disk), and keeps two
// programs apart however their views of the folder differ.
//
// Usage:
//   ProjectLock lock;
//   if (lock.acquire(folder) != ProjectLock::Result::Held) ...refuse or open unlocked...
//   lock.release();   // when the project closes

#include <memory>
#include <string>

namespace platform {
class HeldFolder;
}

class ProjectLock {
public:
    enum class Result {
        Held,          // this program holds the folder's lock now
        HeldElsewhere, // another program holds it
        NotALockFile,  // something else stands in the lock file's place: a link, a folder,
                       // a file of another user, a file with a second name
        Unlockable,    // no lock could be taken (a folder that cannot be opened, or one
                       // without a lock file that neither takes one nor a lock of its own)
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

    // Takes the lock of this project folder, as held. The lock held so far is let go once the
    // new one is held, and kept when the new one is refused; the folder held already stays held.
    Result acquire(const std::shared_ptr<const platform::HeldFolder>& folder);
    // The same for the folder at projectPath, opened here.
    Result acquire(const std::string& projectPath);
    void release();

    bool isHeld() const { return m_fd >= 0 || m_folder != nullptr; }
    // True when this object holds the lock of that folder (the same folder, however reached).
    bool holds(const platform::HeldFolder& folder) const;
    bool holds(const std::string& projectPath) const;
    // The folder whose lock is held; nullptr when none is.
    const std::shared_ptr<const platform::HeldFolder>& folder() const { return m_folder; }

    // Tests act at "locked": the lock file is locked, its name not yet looked at again.
    using StepHook = void (*)(const char* step);
    static void setStepHookForTesting(StepHook hook);

private:
    int m_fd = -1;
    std::shared_ptr<const platform::HeldFolder> m_folder; // its descriptor locked too
};
