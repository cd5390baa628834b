#pragma once
// The fields of one line split at a one-character separator, counted the way the data
// files' field reader (CTokenizer::GetToken) counts them: an empty field between two
// separators exists; an empty last field exists only when the line had a line end (the
// reader then sees the line end alone), and is missing when the text stops after the
// final separator. One pass over the line instead of one walk per field.

#include <array>
#include <cstring>
#include <string_view>

template <int Capacity>
class LineFieldsOf {
public:
    LineFieldsOf(std::string_view line, bool hadLineEnd, char separator)
    {
        const char* position = line.data();
        const char* const end = line.data() + line.size();
        while (m_count < Capacity) {
            const std::size_t left = static_cast<std::size_t>(end - position);
            const void* found = left == 0 ? nullptr : std::memchr(position, separator, left);
            if (found == nullptr) {
                if (position != end || hadLineEnd)
                    m_fields[static_cast<std::size_t>(m_count++)] = std::string_view(position, left);
                return;
            }
            const char* separatorAt = static_cast<const char*>(found);
            m_fields[static_cast<std::size_t>(m_count++)] =
                std::string_view(position, static_cast<std::size_t>(separatorAt - position));
            position = separatorAt + 1;
        }
    }

    // Number of fields present; fields beyond Capacity are not looked at.
    int count() const { return m_count; }
    bool has(int n) const { return n >= 1 && n <= m_count; }
    // Field n counted from 1; only when has(n).
    std::string_view field(int n) const { return m_fields[static_cast<std::size_t>(n - 1)]; }

private:
    std::array<std::string_view, Capacity> m_fields;
    int m_count = 0;
};

// A logger data line has 11 fields; one spare shows that a line has more.
using LineFields = LineFieldsOf<12>;
