#pragma once
// A whole file's bytes, read in one go into a buffer that is not cleared first. The
// logger's day files reach 11 MB; a character-wise stream copy, or zeroing the buffer
// before reading into it, would cost a good part of parsing them.

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class WholeFile {
public:
    // The largest file read: far above any real data file, low enough that a wrong file
    // cannot exhaust the memory.
    static constexpr long long kMaxBytes = 256LL * 1024 * 1024;

    // False when the file cannot be opened or read, is no regular file (a folder, a FIFO,
    // a device) or is larger than kMaxBytes.
    bool read(const std::string& path);
    // The same for a file the caller opened (without following a link, say), from its start.
    bool read(int fd);
    // Why the last read failed: the errno of the call that failed, EFBIG for a file above
    // kMaxBytes, EINVAL for one that is no regular file.
    int error() const { return m_error; }
    // True when read would take the file: it opens for reading and is a regular file up to
    // kMaxBytes. Never waits, not even on a FIFO. For readers that open the file themselves.
    static bool canRead(const std::string& path);

    std::string_view bytes() const { return std::string_view(m_buffer.get(), m_size); }

private:
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    int m_error = 0;
};

} // namespace platform
