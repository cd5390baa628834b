// Lines of the logger's own form are read in one pass; every other line field by field. Both
// readings must give the same day record, bit for bit, the same result and the same deviating
// interval: compared over the logger's usual days and over days of random, often broken lines.
#include "WrDayFileFormat.h"
#include "WrDayFileReader.h"

#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/WrColumns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string header()
{
    return std::string("[info]\r\nAnlage Test\r\nDatum=150617\r\n[messung]\r\n") + std::string(WrDayFileFormat::ColumnLine)
           + "\r\n" + std::string(WrDayFileFormat::UnitLine) + "\r\n[Start]\r\n";
}

std::string twoDigits(int value)
{
    std::string text = value < 10 ? "0" : "";
    return text.append(std::to_string(value));
}

std::string timeText(int row, int interval)
{
    const int seconds = (row + 1) * interval;
    return twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" + twoDigits(seconds % 60);
}

// The logger's day: "hh:mm:ss;300;address" and eight values with three decimals.
std::string usualDay(int inverters, int rows, int interval, bool zeroMeasurements)
{
    std::string text = header();
    char value[32];
    for (int k = 0; k < rows; ++k) {
        for (int j = 0; j < inverters; ++j) {
            text += timeText(k, interval) + ";" + std::to_string(interval) + ";" + std::to_string(j + 1);
            for (int v = 0; v < 7; ++v) {
                text += ';';
                if (!zeroMeasurements) {
                    std::snprintf(value, sizeof value, "%.3f", 400.123 * v + 0.017 * k - 3.1 * j);
                    text += value;
                }
            }
            std::snprintf(value, sizeof value, "%.3f", 12.345 + 0.001 * j + 0.5 * k);
            text += ';';
            text += value;
            text += "\r\n";
        }
    }
    return text;
}

// Field texts of every kind the field-by-field reading knows: the usual, and forms that only
// it reads.
const char* const TimeTexts[] = {"10:05:00", "10:05:00", "10:05:00", "1:05:00", "10:5:00", "10:05:0x", "",
                                 "24:00:00", " 10:05:00", "10:05:00 ", "ab:cd:ef", "10:05", "10:05:00:01"};
const char* const IntTexts[] = {"300", "300", "300", "900", "0300", "+300", " 300", "30a", "", "-300",
                                "9999999999", "2147483648", "1", "0", "123456789", "300 "};
const char* const ValueTexts[] = {"400.123", "2.345", "35.125", "0.000", "-0.000", "-12.5", "12", "0", "",
                                  " 1.5", "+1.5", "1e3", ".5", "5.", "1.2.3", "12345678.9", "123456789",
                                  "0.1234567", "-99999999", "1,5", "abc", "nan", "inf", "  ", "7.0x",
                                  "0.30000000000000004", "99999.999", "-", "+", "+-1"};

template <std::size_t N>
const char* pick(std::mt19937_64& random, const char* const (&texts)[N])
{
    return texts[random() % N];
}

// A line mostly of the usual form (given time and interval), now and then with a field of
// another form, fields missing or added, or a blank separator.
std::string randomLine(std::mt19937_64& random, const std::string& time, int interval)
{
    const bool unusual = random() % 12 == 0;
    std::vector<std::string> fields;
    fields.push_back(unusual && random() % 3 == 0 ? pick(random, TimeTexts) : time);
    fields.push_back(unusual && random() % 3 == 0 ? pick(random, IntTexts) : std::to_string(interval));
    fields.push_back(unusual && random() % 3 == 0 ? pick(random, IntTexts) : std::to_string(random() % 500 + 1));
    for (int v = 0; v < 8; ++v)
        fields.push_back(unusual && random() % 4 == 0 ? pick(random, ValueTexts) : ValueTexts[random() % 8]);
    if (unusual && random() % 3 == 0) {
        const auto count = random() % 13;
        fields.resize(count, "1.000");
    }
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += unusual && random() % 40 == 0 ? "," : ";";
        line += fields[i];
    }
    if (unusual && random() % 8 == 0)
        line += ';';
    return line;
}

std::string randomDay(std::mt19937_64& random, int inverters, int rows, int interval)
{
    std::string text = header();
    for (int k = 0; k < rows; ++k) {
        const std::string time = timeText(k, interval);
        for (int j = 0; j < inverters; ++j) {
            text += randomLine(random, time, interval);
            const auto end = random() % 16;
            text += end == 0 ? "\n" : "\r\n";
        }
    }
    // Now and then the last line has no line end, ends after a separator or has an empty
    // last field.
    if (random() % 3 == 0) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const auto ending = random() % 3;
        if (ending == 1)
            text += ';';
        else if (ending == 2)
            text.erase(text.rfind(';') + 1);
    }
    return text;
}

struct Reading {
    WrDayFileReader::Result result;
    int deviatingInterval;
    std::unique_ptr<CWrDayData> record;
};

Reading readDay(const std::string& text, int inverters, int interval, unsigned columns,
                WrDayFileReader::LineReading lineReading)
{
    // The bytes alone in their buffer: reads past the file's end would show.
    const std::vector<char> bytes(text.begin(), text.end());
    Reading reading{WrDayFileReader::Result::Loaded, 0, std::make_unique<CWrDayData>()};
    WrDayFileReader reader(std::string_view(bytes.data(), bytes.size()), inverters, interval, *reading.record,
                           columns, lineReading);
    reading.result = reader.read();
    reading.deviatingInterval = reader.deviatingInterval();
    return reading;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectSameReading(const std::string& text, int inverters, int interval, unsigned columns, const std::string& what)
{
    const Reading fast = readDay(text, inverters, interval, columns, WrDayFileReader::LineReading::FixedFormFirst);
    const Reading reference = readDay(text, inverters, interval, columns, WrDayFileReader::LineReading::FieldByField);
    ASSERT_EQ(fast.result, reference.result) << what;
    ASSERT_EQ(fast.deviatingInterval, reference.deviatingInterval) << what;
    for (int j = 0; j < inverters; ++j) {
        for (int k = 0; k < MAX_DAY_INTERVALS; ++k) {
            const WrIntervalRow& a = fast.record->row(j, k);
            const WrIntervalRow& b = reference.record->row(j, k);
            const bool same = a.hour == b.hour && a.minute == b.minute && a.second == b.second
                              && a.interval == b.interval && a.address == b.address && sameBits(a.U_DC_0, b.U_DC_0)
                              && sameBits(a.I_DC_0, b.I_DC_0) && sameBits(a.P_DC_WR, b.P_DC_WR)
                              && sameBits(a.U_AC_0, b.U_AC_0) && sameBits(a.I_AC_0, b.I_AC_0)
                              && sameBits(a.P_AC_WR, b.P_AC_WR) && sameBits(a.T_WR, b.T_WR)
                              && sameBits(a.E_D_WR, b.E_D_WR);
            ASSERT_TRUE(same) << what << ": inverter " << j << " row " << k;
        }
        ASSERT_TRUE(sameBits(fast.record->DaySums[static_cast<std::size_t>(j)],
                             reference.record->DaySums[static_cast<std::size_t>(j)]))
            << what << ": inverter " << j;
    }
    EXPECT_TRUE(sameBits(fast.record->DayTotal, reference.record->DayTotal)) << what;
    EXPECT_EQ(fast.record->Units, reference.record->Units) << what;
    EXPECT_EQ(fast.record->PlantText, reference.record->PlantText) << what;
}

const unsigned ColumnSets[] = {WrColumns::All, WrColumns::E_D_WR, WrColumns::Address | WrColumns::T_WR, 0u,
                               WrColumns::U_DC_0 | WrColumns::P_AC_WR | WrColumns::E_D_WR};

} // namespace

TEST(DayFileLineReading, UsualDaysReadTheSameInOnePass)
{
    struct Day {
        int inverters;
        int rows;
        int interval;
        bool zeroMeasurements;
    };
    const Day days[] = {{23, 96, 900, false}, {5, 288, 300, false}, {3, 40, 300, true}, {1, 290, 300, false}};
    for (const Day& day : days) {
        const std::string text = usualDay(day.inverters, day.rows, day.interval, day.zeroMeasurements);
        for (const unsigned columns : ColumnSets) {
            // The project's own count and interval, and ones the file does not fit.
            expectSameReading(text, day.inverters, day.interval, columns, "usual day");
            expectSameReading(text, day.inverters + 1, day.interval, columns, "one inverter more");
            expectSameReading(text, std::max(1, day.inverters - 1), day.interval, columns, "one inverter less");
            expectSameReading(text, day.inverters, day.interval == 300 ? 900 : 300, columns, "other interval");
        }
    }
}

TEST(DayFileLineReading, RandomLinesReadTheSameInOnePass)
{
    std::mt19937_64 random(20261215);
    for (int day = 0; day < 600; ++day) {
        const int inverters = 1 + static_cast<int>(random() % 6);
        const int rows = 1 + static_cast<int>(random() % 12);
        const int interval = random() % 2 ? 300 : 900;
        const std::string text = randomDay(random, inverters, rows, interval);
        for (const unsigned columns : ColumnSets)
            expectSameReading(text, inverters, interval, columns, "random day " + std::to_string(day));
        if (HasFatalFailure())
            return;
    }
}
// The last line as it may end when the logger stopped writing: without line end, after a
// separator, with an empty last field (which then does not exist), or with LF alone.
TEST(DayFileLineReading, FileEndsReadTheSame)
{
    const std::string day = usualDay(2, 3, 300, false);
    const std::string withoutEnd = day.substr(0, day.size() - 2);
    const std::string cases[] = {withoutEnd, withoutEnd + ";", withoutEnd.substr(0, withoutEnd.rfind(';') + 1),
                                 withoutEnd.substr(0, withoutEnd.rfind(';') + 1) + "\r\n", withoutEnd + "\n",
                                 withoutEnd.substr(0, withoutEnd.rfind(';'))};
    for (const std::string& text : cases) {
        for (const unsigned columns : ColumnSets)
            expectSameReading(text, 2, 300, columns, "..." + text.substr(text.size() - 20));
    }
}

// A day file whose last line ends right behind its last separator, without a line end (the
// logger stopped in the middle of the line): that line's last field does not exist, so the line
// is a bad line. Here it is the second inverter's line of a row, and a row whose bad line is not
// its first makes the file a format error, in either reading. The same bytes with the line end
// have an empty last field, read as 0.
TEST(DayFileLineReading, ALastLineCutOffBehindItsLastSeparatorIsABadLine)
{
    std::ifstream in(std::string(SW_TEST_DATA_DIR) + "/sonnwacht/data/tag_letztes_feld_abgeschnitten.txt",
                     std::ios::binary);
    const std::string cut((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 64 bytes, so the one-pass reading takes the last line as well: it searches a line's
    // separators 16 bytes at a time, and only within the file's bytes.
    const std::string last = cut.substr(cut.rfind('\n') + 1);
    ASSERT_EQ(last, "10:10:00;300;2;403.000;2.380;959.100;230.000;4.101;944.200;35.2;");
    ASSERT_EQ(last.size() % 16, 0u);
    for (const auto lineReading : {WrDayFileReader::LineReading::FixedFormFirst, WrDayFileReader::LineReading::FieldByField}) {
        for (const unsigned columns : ColumnSets) {
            SCOPED_TRACE(columns);
            EXPECT_EQ(readDay(cut, 2, 300, columns, lineReading).result, WrDayFileReader::Result::FormatError);
            const Reading whole = readDay(cut + "\r\n", 2, 300, columns, lineReading);
            ASSERT_EQ(whole.result, WrDayFileReader::Result::Loaded);
            EXPECT_EQ(whole.record->row(1, 1).E_D_WR, 0.0);
            if (columns & WrColumns::E_D_WR) {
                EXPECT_EQ(whole.record->DaySums[1], 76.125);
            }
        }
    }
}
