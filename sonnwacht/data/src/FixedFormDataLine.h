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

#include <string_view>

class FixedFormDataLine {
public:
    // Fills hour, minute, second, interval and the columns asked for of row (the others are
    // left alone) and gives true when the line has the form and all eleven fields; false
    // otherwise, having filled some of them.
    static bool read(std::string_view line, bool hadLineEnd, const char* bufferEnd, unsigned columns,
                     WrIntervalRow& row)
    {
        const char* const begin = line.data();
        const char* const end = begin + line.size();
        if (line.size() < 9 || !readTime(begin, row))
            return false;
        SeparatorScan separators(line, bufferEnd, ';');
        if (separators.takeNext(begin) != begin + 8)
            return false;
        const char* field = begin + 9;
        const char* next = separators.takeNext(field);
        if (next == nullptr || !readDigits(field, next, row.interval))
            return false;
        field = next + 1;
        next = separators.takeNext(field);
        if (next == nullptr || ((columns & WrColumns::Address) && !readDigits(field, next, row.address)))
            return false;
        field = next + 1;
        for (int value = 0; value < 8; ++value) {
            next = separators.takeNext(field);
            const bool last = value == 7;
            if (next == nullptr && !last)
                return false;
            const char* fieldEnd = next ? next : end;
            // The last field of a line without line end exists only when it is not empty.
            if (last && next == nullptr && fieldEnd == field && !hadLineEnd)
                return false;
            if (columns & Columns[value])
                row.*Members[value] = readValue(field, fieldEnd, bufferEnd);
            field = fieldEnd + 1;
        }
        return true;
    }

private:
    static constexpr unsigned Columns[8] = {WrColumns::U_DC_0,  WrColumns::I_DC_0, WrColumns::P_DC_WR,
                                            WrColumns::U_AC_0,  WrColumns::I_AC_0, WrColumns::P_AC_WR,
                                            WrColumns::T_WR,    WrColumns::E_D_WR};
    static constexpr double WrIntervalRow::*Members[8] = {
        &WrIntervalRow::U_DC_0, &WrIntervalRow::I_DC_0, &WrIntervalRow::P_DC_WR, &WrIntervalRow::U_AC_0,
        &WrIntervalRow::I_AC_0, &WrIntervalRow::P_AC_WR, &WrIntervalRow::T_WR,   &WrIntervalRow::E_D_WR};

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
    static double readValue(const char* first, const char* last, const char* bufferEnd)
    {
        double value = 0.0;
        if (!FieldNumbers::readShortDecimal(first, last, bufferEnd, value)) {
            const char* stop = nullptr;
            value = FieldNumbers::readDoubleAt(first, last, stop);
        }
        return value;
    }
};
