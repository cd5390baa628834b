#pragma once
// Walks the lines of a file's bytes without copying them: CR LF and LF both end a line,
// and a last line without a line end is read as usual.

#include <string_view>

class TextLineCursor {
public:
    explicit TextLineCursor(std::string_view bytes) : m_bytes(bytes) {}

    // The next line without its line end; false at the end of the text.
    bool next(std::string_view& line, bool& hadLineEnd);

private:
    std::string_view m_bytes;
    std::size_t m_position = 0;
};
