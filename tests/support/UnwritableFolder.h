#pragma once
// A folder in which nothing can be created, renamed or removed while the guard lives, also for
// root: the folder is made immutable where the file system and the process's capabilities
// allow, its write bits are taken where permissions hold (not root), and otherwise the file
// batch is told to fail there (platform::AtomicFileBatch::setUnwritableFolderForTesting).

#include "platform/AtomicFileBatch.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

class UnwritableFolder {
public:
    enum class Way { Immutable, Permissions, BatchSeam };

    explicit UnwritableFolder(std::string folder)
        : m_folder(std::move(folder))
    {
        if (setImmutable(true)) {
            m_way = Way::Immutable;
        } else if (::geteuid() != 0 && ::chmod(m_folder.c_str(), 0555) == 0) {
            m_way = Way::Permissions;
        } else {
            m_way = Way::BatchSeam;
            platform::AtomicFileBatch::setUnwritableFolderForTesting(m_folder);
        }
    }
    ~UnwritableFolder() { release(); }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    Way way() const { return m_way; }

    // The folder is writable again.
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        if (m_way == Way::Immutable)
            setImmutable(false);
        else if (m_way == Way::Permissions)
            ::chmod(m_folder.c_str(), 0755);
        else
            platform::AtomicFileBatch::setUnwritableFolderForTesting({});
    }

private:
    bool setImmutable(bool on) const
    {
        const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    std::string m_folder;
    Way m_way = Way::BatchSeam;
    bool m_released = false;
};
