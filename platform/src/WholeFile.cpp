#include "platform/WholeFile.h"

#include "FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

using Descriptor = FileDescriptor;

// Non-blocking, so that opening a FIFO does not wait for a writer; only a regular file up to
// the limit is then taken.
bool openRegular(const std::string& path, Descriptor& fd, struct stat& status)
{
    fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    return fd.get() >= 0 && ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode)
           && status.st_size <= WholeFile::kMaxBytes;
}

} // namespace

bool WholeFile::canRead(const std::string& path)
{
    Descriptor fd(-1);
    struct stat status {};
    return openRegular(path, fd, status);
}

bool WholeFile::read(const std::string& path)
{
    m_size = 0;
    Descriptor fd(-1);
    struct stat status {};
    if (!openRegular(path, fd, status))
        return false;
    // The size is a hint: a file that changes meanwhile is read to its end.
    const std::size_t expected = static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 0) + 1;
    if (expected > m_capacity) {
        m_buffer.reset(new char[expected]);
        m_capacity = expected;
    }
    for (;;) {
        if (m_size > kMaxBytes) {
            // The file grew beyond the limit while it was read.
            m_size = 0;
            return false;
        }
        if (m_size == m_capacity) {
            const std::size_t larger = m_capacity * 2 + 4096;
            std::unique_ptr<char[]> grown(new char[larger]);
            std::memcpy(grown.get(), m_buffer.get(), m_size);
            m_buffer = std::move(grown);
            m_capacity = larger;
        }
        const ssize_t got = ::read(fd.get(), m_buffer.get() + m_size, m_capacity - m_size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_size = 0;
            return false;
        }
        if (got == 0)
            return true;
        m_size += static_cast<std::size_t>(got);
    }
}

} // namespace platform
