#include "WrDayFileReader.h"

#include "DataLineCursor.h"
#include "FieldNumbers.h"
#include "FixedFormDataLine.h"
#include "LineFields.h"
#include "WrDayFileFormat.h"

#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/DataLimits.h"
#include "sonnwacht/data/WrColumns.h"

#include "platform/Cp1252.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// Lines searched for "[messung]" and for "[Start]".
constexpr int HeaderSearchLines = 100;
// Fields of a data line: time, interval, address and eight values.
constexpr int DataFields = 11;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool containsPlantWord(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("anlage") != std::string::npos;
}

} // namespace

WrDayFileReader::WrDayFileReader(std::string_view bytes, int wrNumber, int intervall, CWrDayData& record,
                                 unsigned columns, LineReading reading)
    : m_cursor(bytes)
    , m_bytesBegin(bytes.data())
    , m_bytesEnd(bytes.data() + bytes.size())
    , m_wrNumber(std::clamp(wrNumber, 0, MAX_WR_NUMBER))
    , m_intervall(intervall)
    , m_record(record)
    , m_columns(columns)
    , m_reading(reading)
{
}

bool WrDayFileReader::nextLine()
{
    return m_cursor.next(m_line, m_hadLineEnd);
}

WrDayFileReader::Result WrDayFileReader::read()
{
    if (!readInfoPart() || !readColumnLine() || !readUnitLine() || !findStart()) {
        m_record.reserveInvertersForOverwrite(m_wrNumber);
        clearRowsFrom(0, 0);
        clearDaySums();
        return Result::FormatError;
    }
    return readRows();
}

bool WrDayFileReader::readInfoPart()
{
    if (!nextLine())
        return false;
    for (int examined = 0; examined < HeaderSearchLines; ++examined) {
        const std::string_view line = trimmed(m_line);
        if (containsPlantWord(line))
            m_record.PlantText = platform::Cp1252::toUtf8(line);
        if (line == "[messung]")
            return true;
        if (!nextLine())
            return false;
    }
    return false;
}

bool WrDayFileReader::readColumnLine()
{
    if (!nextLine())
        return false;
    const LineFields fields(m_line, m_hadLineEnd, ';');
    for (std::size_t i = 0; i < WrDayFileFormat::ColumnNames.size(); ++i) {
        const int n = static_cast<int>(i) + 2;
        if (!fields.has(n) || trimmed(fields.field(n)) != WrDayFileFormat::ColumnNames[i])
            return false;
    }
    return true;
}

bool WrDayFileReader::readUnitLine()
{
    if (!nextLine())
        return false;
    const LineFields fields(m_line, m_hadLineEnd, ';');
    if (!fields.has(11))
        return false;
    m_record.Units[0] = platform::Cp1252::toUtf8(fields.field(2));
    for (int n = 4; n <= 11; ++n)
        m_record.Units[static_cast<std::size_t>(n - 3)] = platform::Cp1252::toUtf8(fields.field(n));
    return true;
}

bool WrDayFileReader::findStart()
{
    if (!nextLine())
        return false;
    for (int examined = 0; examined < HeaderSearchLines; ++examined) {
        const bool found = trimmed(m_line) == "[Start]";
        if (!nextLine())
            return false;
        if (found)
            return true;
    }
    return false;
}

int WrDayFileReader::inverterCountOf(std::string_view bytes)
{
    TextLineCursor cursor(bytes);
    std::string_view line;
    bool hadLineEnd = false;
    while (cursor.next(line, hadLineEnd) && trimmed(line) != "[Start]") {
    }
    int count = 0;
    std::string_view firstTime;
    while (cursor.next(line, hadLineEnd)) {
        const std::string_view time = trimmed(line.substr(0, line.find(';')));
        if (count > 0 && time != firstTime)
            break;
        firstTime = time;
        ++count;
    }
    return count;
}

WrDayFileReader::Result WrDayFileReader::readRows()
{
    m_record.reserveInvertersForOverwrite(m_wrNumber);
    for (int j = 0; j < m_wrNumber; ++j)
        m_rows[static_cast<std::size_t>(j)] = &m_record.row(j, 0);
    std::fill_n(m_sums.begin(), m_wrNumber, 0.0);
    int row = 0;
    int nextInverter = 0;
    const Result result = readRowsUntilEnd(row, nextInverter);
    clearRowsFrom(row, nextInverter);
    if (result == Result::Loaded) {
        sumDay(row, nextInverter);
    } else {
        clearDaySums();
    }
    return result;
}

// A file that failed has no day sums: none stay from a file read before.
void WrDayFileReader::clearDaySums()
{
    std::fill_n(m_record.DaySums.begin(), m_wrNumber, 0.0);
    m_record.DayTotal = 0.0;
}

// Reads rows up to the end of the file or the table; row and nextInverter tell how far the
// record's rows were written (row-major).
WrDayFileReader::Result WrDayFileReader::readRowsUntilEnd(int& row, int& nextInverter)
{
    int badLines = 0;
    for (int k = 0; k < MAX_DAY_INTERVALS; ++k) {
        row = k;
        nextInverter = 0;
        m_referenceHour = m_referenceMinute = m_referenceSecond = 0;
        int firstBadInverter = -1;
        for (int j = 0; j < m_wrNumber; ++j) {
            bool bad = firstBadInverter >= 0;
            WrIntervalRow values;
            if (bad) {
                // The rest of a bad row gets the unreadable-line time and no values.
                values.hour = values.minute = values.second = 11;
                store(j, k, values);
            } else {
                Result failure = Result::Loaded;
                bad = !readLineInto(j, values, failure);
                store(j, k, values);
                if (failure != Result::Loaded) {
                    nextInverter = j + 1;
                    return failure;
                }
            }
            nextInverter = j + 1;
            if (bad) {
                if (firstBadInverter < 0)
                    firstBadInverter = j;
                ++badLines;
                if (badLines > 10 * m_wrNumber || firstBadInverter != 0)
                    return Result::FormatError;
            }
            // A bad line stands for the whole row; the row's last inverter moves on past it.
            if (j == m_wrNumber - 1)
                bad = false;
            if (!bad && !nextLine())
                return Result::Loaded;
        }
    }
    row = MAX_DAY_INTERVALS;
    nextInverter = 0;
    return Result::Loaded;
}

void WrDayFileReader::store(int j, int k, const WrIntervalRow& values)
{
    // An inverter's rows lie in one array (CWrDayData), so row k is k rows behind row 0.
    m_rows[static_cast<std::size_t>(j)][k] = values;
    m_sums[static_cast<std::size_t>(j)] += values.E_D_WR;
}

void WrDayFileReader::clearRowsFrom(int row, int nextInverter)
{
    for (int j = 0; j < m_wrNumber; ++j) {
        const int first = j < nextInverter ? row + 1 : row;
        for (int k = first; k < MAX_DAY_INTERVALS; ++k)
            m_record.row(j, k) = WrIntervalRow();
    }
}

bool WrDayFileReader::readLineInto(int j, WrIntervalRow& row, Result& failure)
{
    // row comes empty; the one-pass reading fills it directly.
    if (m_reading == LineReading::FieldByField
        || !FixedFormDataLine::read(m_line, m_hadLineEnd, m_bytesEnd, m_columns, row)) {
        row = WrIntervalRow();
        return readLineFieldByField(j, row, failure);
    }
    // The same checks in the same order as field by field, and a refused line leaves row as
    // that reading leaves it: nothing, or only the time.
    if (!acceptTime(j, row.hour, row.minute, row.second, failure)) {
        row = WrIntervalRow();
        return false;
    }
    if (!acceptInterval(row.interval, failure)) {
        const WrIntervalRow parsed = row;
        row = WrIntervalRow();
        row.hour = parsed.hour;
        row.minute = parsed.minute;
        row.second = parsed.second;
        return false;
    }
    return true;
}

bool WrDayFileReader::readLineFieldByField(int j, WrIntervalRow& row, Result& failure)
{
    DataLineCursor fields(m_line, m_hadLineEnd, m_bytesEnd);
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!fields.hasField() || !readTime(fields.takeText(), hour, minute, second)) {
        row.hour = row.minute = row.second = 11;
        return false;
    }
    if (!acceptTime(j, hour, minute, second, failure))
        return false;
    row.hour = hour;
    row.minute = minute;
    row.second = second;

    if (!fields.hasField())
        return false;
    const int interval = fields.takeInt();
    if (!acceptInterval(interval, failure))
        return false;
    row.interval = interval;
    return readValues(fields, row);
}

bool WrDayFileReader::acceptTime(int j, int hour, int minute, int second, Result& failure)
{
    const bool haveReference = m_referenceHour != 0 || m_referenceMinute != 0 || m_referenceSecond != 0;
    if (j > 0 && haveReference) {
        if (hour != m_referenceHour || minute != m_referenceMinute || second != m_referenceSecond) {
            failure = Result::InverterCountMismatch;
            m_timeMismatch = {m_referenceHour, m_referenceMinute, m_referenceSecond, j, hour, minute, second,
                              currentLineNumber()};
            return false;
        }
    } else {
        m_referenceHour = hour;
        m_referenceMinute = minute;
        m_referenceSecond = second;
    }
    return true;
}

int WrDayFileReader::currentLineNumber() const
{
    // Counted only when a message needs it; as TextLineCursor reads them, every line before the
    // current one ends in "\n".
    return 1 + static_cast<int>(std::count(m_bytesBegin, m_line.data(), '\n'));
}

bool WrDayFileReader::acceptInterval(int interval, Result& failure)
{
    if (interval != m_intervall && ++m_deviatingLines > 10 * m_wrNumber) {
        m_deviatingInterval = interval;
        failure = Result::IntervalMismatch;
        return false;
    }
    return true;
}

// Address and the eight values; a column not asked for is only stepped over, but a line that
// lacks it is still a bad line.
bool WrDayFileReader::readValues(DataLineCursor& fields, WrIntervalRow& row) const
{
    // Fields not asked for in a row are stepped over together.
    int skipped = 0;
    if (m_columns & WrColumns::Address) {
        if (!fields.hasField())
            return false;
        row.address = fields.takeInt();
    } else {
        skipped = 1;
    }

    struct Value {
        unsigned column;
        double WrIntervalRow::*member;
    };
    static constexpr Value values[8] = {
        {WrColumns::U_DC_0, &WrIntervalRow::U_DC_0},   {WrColumns::I_DC_0, &WrIntervalRow::I_DC_0},
        {WrColumns::P_DC_WR, &WrIntervalRow::P_DC_WR}, {WrColumns::U_AC_0, &WrIntervalRow::U_AC_0},
        {WrColumns::I_AC_0, &WrIntervalRow::I_AC_0},   {WrColumns::P_AC_WR, &WrIntervalRow::P_AC_WR},
        {WrColumns::T_WR, &WrIntervalRow::T_WR},       {WrColumns::E_D_WR, &WrIntervalRow::E_D_WR}};
    for (const Value& value : values) {
        if (!(m_columns & value.column)) {
            ++skipped;
            continue;
        }
        if (!fields.skip(skipped) || !fields.hasField())
            return false;
        skipped = 0;
        row.*value.member = fields.takeDouble();
    }
    return fields.skip(skipped);
}

bool WrDayFileReader::readTime(std::string_view text, int& hour, int& minute, int& second)
{
    // The usual "hh:mm:ss" directly; anything else through the field rules at ":".
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    if (text.size() == 8 && text[2] == ':' && text[5] == ':' && digit(0) && digit(1) && digit(3) && digit(4)
        && digit(6) && digit(7)) {
        hour = (text[0] - '0') * 10 + (text[1] - '0');
        minute = (text[3] - '0') * 10 + (text[4] - '0');
        second = (text[6] - '0') * 10 + (text[7] - '0');
        return true;
    }
    const LineFieldsOf<3> parts(text, false, ':');
    if (!parts.has(3))
        return false;
    hour = FieldNumbers::readInt(parts.field(1));
    minute = FieldNumbers::readInt(parts.field(2));
    second = FieldNumbers::readInt(parts.field(3));
    return true;
}

// The day sums add each inverter's rows in row order; rows of the last row not written
// count as zero rows, as a reader of the whole table would add them.
void WrDayFileReader::sumDay(int row, int nextInverter)
{
    const bool lastRowPartial = row < MAX_DAY_INTERVALS;
    m_record.DayTotal = 0.0;
    for (int j = 0; j < m_wrNumber; ++j) {
        double sum = m_sums[static_cast<std::size_t>(j)];
        if (lastRowPartial && j >= nextInverter)
            sum += 0.0;
        m_record.DaySums[static_cast<std::size_t>(j)] = sum;
        m_record.DayTotal += sum;
    }
}
