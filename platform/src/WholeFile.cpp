#include "platform/WholeFile.h"

#include "platform/Descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// 0 when fd is a regular file up to the limit, else why not.
int regularError(int fd, struct stat& status)
{
    if (::fstat(fd, &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode))
        return EINVAL;
    return status.st_size <= WholeFile::kMaxBytes ? 0 : EFBIG;
}

} // namespace

// Non-blocking, so that opening a FIFO does not wait for a writer; only a regular file up to
// the limit is then taken.
bool WholeFile::canRead(const std::string& path)
{
    const Descriptor fd(::open(path.c_str(), kReadFlags));
    struct stat status {};
    return fd.get() >= 0 && regularError(fd.get(), status) == 0;
}

bool WholeFile::read(const std::string& path)
{
    m_size = 0;
    const Descriptor fd(::open(path.c_str(), kReadFlags));
    if (fd.get() < 0) {
        m_error = errno;
        return false;
    }
    return read(fd.get());
}

bool WholeFile::read(int fd)
{
    m_size = 0;
    struct stat status {};
    m_error = regularError(fd, status);
    if (m_error != 0)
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
            m_error = EFBIG;
            return false;
        }
        if (m_size == m_capacity) {
            const std::size_t larger = m_capacity * 2 + 4096;
            std::unique_ptr<char[]> grown(new char[larger]);
            std::memcpy(grown.get(), m_buffer.get(), m_size);
            m_buffer = std::move(grown);
            m_capacity = larger;
        }
        const ssize_t got = ::pread(fd, m_buffer.get() + m_size, m_capacity - m_size, static_cast<off_t>(m_size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_error = errno;
            m_size = 0;
            return false;
        }
        if (got == 0)
            return true;
        m_size += static_cast<std::size_t>(got);
    }
}

} // namespace platform
