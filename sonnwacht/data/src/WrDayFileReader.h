#pragma once
// Checks a logger day file against the project's inverter count and storage interval and
// loads its rows into a day record, in place and without an allocation per line.

#include "TextLineCursor.h"

#include <string_view>

class CWrDayData;

class WrDayFileReader {
public:
    enum class Result { Loaded, FormatError, InverterCountMismatch, IntervalMismatch };

    // wrNumber inverters per row (0..MAX_WR_NUMBER), intervall the project's interval in s.
    WrDayFileReader(std::string_view bytes, int wrNumber, int intervall, CWrDayData& record);

    Result read();
    // The interval of the line that made the count of deviating intervals too high.
    int deviatingInterval() const { return m_deviatingInterval; }

private:
    bool nextLine();
    bool readInfoPart();
    bool readColumnLine();
    bool readUnitLine();
    bool findStart();
    Result readRows();
    // Reads the current line as inverter j of row k; false when the line is bad.
    bool readLineInto(int j, int k, Result& failure);
    // Hour, minute and second of the time field; false when one of them is missing.
    static bool readTime(std::string_view text, int& hour, int& minute, int& second);
    void sumDay(int rowCount);

    TextLineCursor m_cursor;
    std::string_view m_line;
    bool m_hadLineEnd = false;
    const int m_wrNumber;
    const int m_intervall;
    CWrDayData& m_record;

    int m_referenceHour = 0;
    int m_referenceMinute = 0;
    int m_referenceSecond = 0;
    int m_deviatingLines = 0;
    int m_deviatingInterval = 0;
};
