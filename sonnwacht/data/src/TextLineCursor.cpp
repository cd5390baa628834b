/*
 * Hands out each line in turn as a view into the bytes, and m_position marks where the next line
 * starts.
 */
#include "TextLineCursor.h"

#include <cstring>

bool TextLineCursor::next(std::string_view& line, bool& hadLineEnd)
{
    if (m_position >= m_bytes.size())
        return false;
    const char* start = m_bytes.data() + m_position;
    const std::size_t left = m_bytes.size() - m_position;
    const void* found = std::memchr(start, '\n', left);
    std::size_t length = left;
    hadLineEnd = found != nullptr;
    if (hadLineEnd)
        length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
    // The position moves past the "\n" before any "\r" is dropped. A "\r" counts only before a
    // "\n", so "a\r\nb" gives "a", then "b" without a line end.
    m_position += hadLineEnd ? length + 1 : length;
    if (hadLineEnd && length > 0 && start[length - 1] == '\r')
        --length;
    line = std::string_view(start, length);
    return true;
}
