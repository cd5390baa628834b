#pragma once
// Checks a logger day file against the project's inverter count and storage interval and
// loads its rows into a day record, in place and without an allocation per line. Every row and
// day sum of the inverters read is written (the rows past the file's end, and the sums of a
// file that failed, as zeros), so a record can be read into again and its rows are never
// cleared before they are overwritten.

#include "TextLineCursor.h"

#include "sonnwacht/data/DataLimits.h"

#include <array>

#include <string_view>

class CWrDayData;
class DataLineCursor;
struct WrIntervalRow;

class WrDayFileReader {
public:
    enum class Result { Loaded, FormatError, InverterCountMismatch, IntervalMismatch };
    // Lines of the logger's own form are read in one pass (FixedFormDataLine), the others
    // field by field; FieldByField reads every line field by field (the reference the one-pass
    // reading is compared with).
    enum class LineReading { FixedFormFirst, FieldByField };

    // wrNumber inverters per row (0..MAX_WR_NUMBER), intervall the project's interval in s;
    // columns (WrColumns) the values filled, the others stay 0.
    WrDayFileReader(std::string_view bytes, int wrNumber, int intervall, CWrDayData& record,
                    unsigned columns, LineReading reading = LineReading::FixedFormFirst);

    Result read();
    // The number of inverters the file holds: the data lines after "[Start]" that share the
    // first one's time; 0 when there is none.
    static int inverterCountOf(std::string_view bytes);
    // The interval of the line that made the count of deviating intervals too high.
    int deviatingInterval() const { return m_deviatingInterval; }

    // Where InverterCountMismatch was found: a row's first line has the row's time, and the line
    // read for a later inverter of that row has another.
    struct TimeMismatch {
        int rowHour = 0;
        int rowMinute = 0;
        int rowSecond = 0;
        int inverter = 0; // from 0
        int hour = 0;
        int minute = 0;
        int second = 0;
        int lineNumber = 0; // of that line in the file, from 1
    };
    const TimeMismatch& timeMismatch() const { return m_timeMismatch; }

private:
    bool nextLine();
    bool readInfoPart();
    bool readColumnLine();
    bool readUnitLine();
    bool findStart();
    Result readRows();
    Result readRowsUntilEnd(int& row, int& nextInverter);
    void store(int j, int k, const WrIntervalRow& values);
    // Reads the current line as inverter j of one row into row; false when the line is bad.
    bool readLineInto(int j, WrIntervalRow& row, Result& failure);
    bool readLineFieldByField(int j, WrIntervalRow& row, Result& failure);
    // The checks of a line's time against its row's first line and of its interval against
    // the project's; false (failure set where the file is refused) when the line is bad.
    bool acceptTime(int j, int hour, int minute, int second, Result& failure);
    bool acceptInterval(int interval, Result& failure);
    bool readValues(DataLineCursor& fields, WrIntervalRow& row) const;
    // Zeros every row of the inverters read from row `row` on (from row + 1 below nextInverter).
    void clearRowsFrom(int row, int nextInverter);
    // Hour, minute and second of the time field; false when one of them is missing.
    static bool readTime(std::string_view text, int& hour, int& minute, int& second);
    void sumDay(int row, int nextInverter);
    void clearDaySums();

    // The number (from 1) of the current line in the file.
    int currentLineNumber() const;

    TextLineCursor m_cursor;
    const char* m_bytesBegin;
    const char* m_bytesEnd;
    std::string_view m_line;
    bool m_hadLineEnd = false;
    const int m_wrNumber;
    const int m_intervall;
    CWrDayData& m_record;
    const unsigned m_columns;
    const LineReading m_reading;
    // Per inverter its rows in the record, taken once the record has room for them.
    std::array<WrIntervalRow*, MAX_WR_NUMBER> m_rows{};
    // Per inverter the sum of E_D_WR over the rows stored so far.
    std::array<double, MAX_WR_NUMBER> m_sums;

    int m_referenceHour = 0;
    int m_referenceMinute = 0;
    int m_referenceSecond = 0;
    int m_deviatingLines = 0;
    int m_deviatingInterval = 0;
    TimeMismatch m_timeMismatch;
};
