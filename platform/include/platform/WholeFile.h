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
    // False when the file cannot be opened or read, or is a folder.
    bool read(const std::string& path);

    std::string_view bytes() const { return std::string_view(m_buffer.get(), m_size); }

private:
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

} // namespace platform
