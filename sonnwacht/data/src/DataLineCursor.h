#pragma once
// Reads the ";"-separated fields of one logger data line from left to right, number by
// number, without splitting the line into copies. Which fields exist follows the data files'
// field reader (see LineFields.h): a field exists once the separators before it were
// passed, except an empty last field of a line that had no line end.
//
// The separators of the line are found at once (SeparatorScan), so stepping over a field
// not asked for costs a few instructions, and a value of the logger's usual form is converted
// without looking at it digit by digit (FieldNumbers::readShortDecimal).

#include "FieldNumbers.h"
#include "SeparatorScan.h"

#include <string_view>

class DataLineCursor {
public:
    // bufferEnd: the end of the bytes the line lies in; reads of a few bytes past the line's
    // end stay before it.
    DataLineCursor(std::string_view line, bool hadLineEnd, const char* bufferEnd)
        : m_position(line.data())
        , m_end(line.data() + line.size())
        , m_bufferEnd(bufferEnd)
        , m_hadLineEnd(hadLineEnd)
        , m_separators(line, bufferEnd, ';')
    {
    }

    DataLineCursor(std::string_view line, bool hadLineEnd)
        : DataLineCursor(line, hadLineEnd, line.data() + line.size())
    {
    }

    // Whether the current field exists.
    bool hasField() const { return m_started && (m_position != m_end || m_hadLineEnd); }

    // The current field's text; moves on to the next field.
    std::string_view takeText()
    {
        const char* start = m_position;
        const char* separator = m_separators.takeNext(m_position);
        moveBehind(separator);
        return std::string_view(start, static_cast<std::size_t>((separator ? separator : m_end) - start));
    }

    // The leading number of the current field (0 when none); moves on to the next field.
    double takeDouble()
    {
        const char* separator = m_separators.takeNext(m_position);
        const char* end = separator ? separator : m_end;
        double value = 0.0;
        if (!FieldNumbers::readShortDecimal(m_position, end, m_bufferEnd, value)) {
            const char* stop = nullptr;
            value = FieldNumbers::readDoubleAt(m_position, end, stop);
        }
        moveBehind(separator);
        return value;
    }

    int takeInt()
    {
        const char* separator = m_separators.takeNext(m_position);
        const char* stop = nullptr;
        const int value = FieldNumbers::readIntAt(m_position, separator ? separator : m_end, stop);
        moveBehind(separator);
        return value;
    }

    // Steps over the current field without reading it.
    void skip() { moveBehind(m_separators.takeNext(m_position)); }

    // Steps over n fields as hasField() and skip() n times would: false at the first field
    // that does not exist.
    bool skip(int n)
    {
        if (n <= 0)
            return true;
        if (!hasField())
            return false;
        // The fields before the n-th end at a separator, so they exist; the n-th exists as any.
        if (n > 1) {
            const char* separator = m_separators.takeNext(m_position, n - 1);
            moveBehind(separator);
            if (separator == nullptr)
                return false;
            if (!hasField())
                return false;
        }
        skip();
        return true;
    }

private:
    void moveBehind(const char* separator)
    {
        m_started = separator != nullptr;
        m_position = separator ? separator + 1 : m_end;
    }

    const char* m_position;
    const char* m_end;
    const char* m_bufferEnd;
    bool m_hadLineEnd;
    bool m_started = true;
    SeparatorScan m_separators;
};
