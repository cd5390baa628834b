#pragma once
// While the guard lives, the calling thread sees a folder on a read-only mount, as a disk mounted
// read-only is seen: every write below it fails with EROFS, for root as well. The thread gets a
// mount namespace of its own (a mount namespace belongs to a thread, so other threads and
// processes see nothing of it), in which the folder is bound onto itself read-only; folders
// below it named as writable are bound onto themselves again, writable. At the end the thread
// goes back to the namespace it came from, and the mounts go with the namespace. Made only where
// the process may mount (CAP_SYS_ADMIN): made() tells. Whatever must see the mount (the
// program's work under test) runs on this thread.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const std::string& folder, const std::vector<std::string>& writable = {})
        : m_home(::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC))
    {
        if (m_home < 0 || ::unshare(CLONE_NEWNS) != 0)
            return;
        m_entered = true;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || !bind(folder)
            || ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return;
        // A bind mount takes the flags of the mount it is made from: writable again by a remount.
        for (const std::string& inner : writable) {
            if (!bind(inner) || ::mount(nullptr, inner.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr) != 0)
                return;
        }
        m_made = true;
    }
    ~ReadOnlyMount()
    {
        if (m_entered && ::setns(m_home, CLONE_NEWNS) != 0) {
            for (auto it = m_mounts.rbegin(); it != m_mounts.rend(); ++it)
                ::umount2(it->c_str(), MNT_DETACH);
        }
        if (m_home >= 0)
            ::close(m_home);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool made() const { return m_made; }

private:
    bool bind(const std::string& folder)
    {
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        m_mounts.push_back(folder);
        return true;
    }

    int m_home;
    bool m_entered = false;
    bool m_made = false;
    std::vector<std::string> m_mounts;
};
