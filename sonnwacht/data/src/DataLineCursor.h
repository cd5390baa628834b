#pragma once
// Reads the ";"-separated fields of one logger data line from left to right, number by
// number, without splitting the line first. Which fields exist follows the data files'
// field reader (see LineFields.h): a field exists once the separators before it were
// passed, except an empty last field of a line that had no line end.

#include "FieldNumbers.h"

#include <cstring>
#include <string_view>

class DataLineCursor {
public:
    DataLineCursor(std::string_view line, bool hadLineEnd)
        : m_position(line.data())
        , m_end(line.data() + line.size())
        , m_hadLineEnd(hadLineEnd)
    {
    }

    // Whether the current field exists.
    bool hasField() const { return m_started && (m_position != m_end || m_hadLineEnd); }

    // The current field's text; moves on to the next field.
    std::string_view takeText()
    {
        const char* start = m_position;
        const char* separator = findSeparator(m_position);
        std::string_view text(start, static_cast<std::size_t>((separator ? separator : m_end) - start));
        moveBehind(separator);
        return text;
    }

    // The leading number of the current field (0 when none); moves on to the next field.
    double takeDouble()
    {
        const char* stop = nullptr;
        const double value = FieldNumbers::readDoubleAt(m_position, m_end, stop);
        moveBehind(findSeparator(stop));
        return value;
    }

    // Steps over the current field without reading it. Fields are a few characters long: a
    // plain loop finds their end sooner than a call to memchr.
    void skip()
    {
        const char* position = m_position;
        while (position != m_end && *position != ';')
            ++position;
        moveBehind(position != m_end ? position : nullptr);
    }

    int takeInt()
    {
        const char* stop = nullptr;
        const int value = FieldNumbers::readIntAt(m_position, m_end, stop);
        moveBehind(findSeparator(stop));
        return value;
    }

private:
    // The next ";" from here, or nullptr; a number usually stops right at it.
    const char* findSeparator(const char* from) const
    {
        if (from != m_end && *from == ';')
            return from;
        const std::size_t left = static_cast<std::size_t>(m_end - from);
        return left == 0 ? nullptr : static_cast<const char*>(std::memchr(from, ';', left));
    }

    void moveBehind(const char* separator)
    {
        m_started = separator != nullptr;
        m_position = separator ? separator + 1 : m_end;
    }

    const char* m_position;
    const char* m_end;
    bool m_hadLineEnd;
    bool m_started = true;
};
