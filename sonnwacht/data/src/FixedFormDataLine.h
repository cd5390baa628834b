#pragma once
// A logger data line of the form the logger itself writes, read in one pass: "hh:mm:ss", an
// interval and an address of digits only, then eight value fields, ";" between them. The
// separators are found at once (SeparatorScan) and only the fields asked for are looked at,
// so the recalculation's read of time, interval and E_D_WR does not walk the line field by
// field. Any other line is left to the field-by-field reading (WrDayFileReader), which gives
// the same values for the lines read here: the same field boundaries, the same number
// conversion (FieldNumbers) for the values, and for the time, interval and address a form
// whose value the general rules cannot read otherwise.

#include "FieldNumbers.h"
#include "SeparatorScan.h"

#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/WrColumns.h"

#include <cstdint>
#include <string_view>

class FixedFormDataLine {
public:
    // Fills hour, minute, second, interval and the columns asked for of row (the others are
    // left alone) and gives true when the line has the form: exactly eleven fields, the line
    // no longer than the separator search takes at once; false otherwise, having filled some
    // of them.
    static bool read(std::string_view line, bool hadLineEnd, const char* bufferEnd, unsigned columns,
                     WrIntervalRow& row)
    {
        const char* const begin = line.data();
        const char* const end = begin + line.size();
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        // The first separator right behind the time, ten in all.
        if (line.size() < 9 || !SeparatorScan::bitsOf(line, bufferEnd, ';', low, high)
            || (low & 0x1FFu) != 0x100u || bitCount(low) + bitCount(high) != 10
            || !readTime(begin, row))
            return false;
        Bits separators{low, high};
        const int lastSeparator = separators.highest();
        separators.take(); // behind the time
        const char* field = begin + 9;
        const char* next = begin + separators.take();
        if (!readDigits(field, next, row.interval))
            return false;
        field = next + 1;
        next = begin + separators.take();
        if ((columns & WrColumns::Address) && !readDigits(field, next, row.address))
            return false;
        if (columns & Measurements) {
            for (int value = 0; value < 7; ++value) {
                field = next + 1;
                next = begin + separators.take();
                if ((columns & Columns[value]) && !readValue(field, next, bufferEnd, row.*Members[value]))
                    return false;
            }
        }
        // E_D_WR: behind the last separator up to the line's end. An empty last field of a
        // line without line end does not exist.
        field = begin + lastSeparator + 1;
        if (field == end && !hadLineEnd)
            return false;
        return !(columns & WrColumns::E_D_WR) || readValue(field, end, bufferEnd, row.E_D_WR);
    }

private:
    static constexpr unsigned Measurements = WrColumns::U_DC_0 | WrColumns::I_DC_0 | WrColumns::P_DC_WR
                                             | WrColumns::U_AC_0 | WrColumns::I_AC_0 | WrColumns::P_AC_WR
                                             | WrColumns::T_WR;
    static constexpr unsigned Columns[7] = {WrColumns::U_DC_0, WrColumns::I_DC_0, WrColumns::P_DC_WR,
                                            WrColumns::U_AC_0, WrColumns::I_AC_0, WrColumns::P_AC_WR,
                                            WrColumns::T_WR};
    static constexpr double WrIntervalRow::*Members[7] = {
        &WrIntervalRow::U_DC_0, &WrIntervalRow::I_DC_0, &WrIntervalRow::P_DC_WR, &WrIntervalRow::U_AC_0,
        &WrIntervalRow::I_AC_0, &WrIntervalRow::P_AC_WR, &WrIntervalRow::T_WR};

    // The separators' positions in the line, lowest first; there are as many as taken.
    struct Bits {
        std::uint64_t low;
        std::uint64_t high;

        int take()
        {
            if (low != 0) {
                const int at = __builtin_ctzll(low);
                low &= low - 1u;
                return at;
            }
            const int at = 64 + __builtin_ctzll(high);
            high &= high - 1u;
            return at;
        }
        // Only while a bit is left.
        int highest() const { return high != 0 ? 127 - __builtin_clzll(high) : 63 - __builtin_clzll(low); }
    };

    // Set bits, without the library call a build for every x86-64 makes of popcount.
    static int bitCount(std::uint64_t bits)
    {
        bits = bits - ((bits >> 1) & 0x5555555555555555u);
        bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
        bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return static_cast<int>((bits * 0x0101010101010101u) >> 56);
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // "hh:mm:ss" in the first eight bytes.
    static bool readTime(const char* text, WrIntervalRow& row)
    {
        if (text[2] != ':' || text[5] != ':' || !isDigit(text[0]) || !isDigit(text[1]) || !isDigit(text[3])
            || !isDigit(text[4]) || !isDigit(text[6]) || !isDigit(text[7]))
            return false;
        row.hour = (text[0] - '0') * 10 + (text[1] - '0');
        row.minute = (text[3] - '0') * 10 + (text[4] - '0');
        row.second = (text[6] - '0') * 10 + (text[7] - '0');
        return true;
    }

    // One to nine digits and nothing else: the number the C library's reading gives too.
    static bool readDigits(const char* first, const char* last, int& value)
    {
        if (first == last || last - first > 9)
            return false;
        int number = 0;
        for (; first != last; ++first) {
            if (!isDigit(*first))
                return false;
            number = number * 10 + (*first - '0');
        }
        value = number;
        return true;
    }

    // As DataLineCursor::takeDouble reads a field.
    static bool readValue(const char* first, const char* last, const char* bufferEnd, double& value)
    {
        if (!FieldNumbers::readShortDecimal(first, last, bufferEnd, value)) {
            const char* stop = nullptr;
            value = FieldNumbers::readDoubleAt(first, last, stop);
        }
        return true;
    }
};
