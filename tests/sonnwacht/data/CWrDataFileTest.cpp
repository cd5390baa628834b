/*
 * Tests how CWrDataFile reads and writes an inverter day file into and from CWrDayData. Helpers
 * build files from a six-line header and semicolon data lines, joined with CRLF, and the fixture
 * writes them where the project's WrData year folder expects the test day. Reads are then checked
 * for rows, units, plant text and day sums, and for the message boxes. These cover format errors,
 * a disagreeing inverter count or storage interval, and rows a file leaves out or breaks off.
 * Writes are checked for the exact text and for read-back. The fixture owns the project and the
 * message guard, and releases each before making its successor.
 */
#include "DataTestProject.h"

#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/DataLimits.h"

#include "platform/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The test day's file is WrData/2006/int_kwr_061203.txt in the project folder, so openProject
// makes the 2006 year folder.
const platform::DateTime Day(2006, 12, 3);
// Every kind of broken header or line layout gives this one message.
const char* const FormatMessage = "Fehler!\nUngültiges Format der Wechselrichter-Datei";

std::string timeText(int row)
{
    // Row r is stamped 06:00 plus (r + 1) times 5 minutes: row 0 gives (1 * 300 + 21600) s, which
    // is 06:05:00, and row 1 gives 06:10:00.
    const int seconds = (row + 1) * 300 + 6 * 3600;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:00", seconds / 3600, seconds / 60 % 60);
    return text;
}

// One data line; energy in Wh.
std::string dataLine(int row, int address, double energy = 10.0, int interval = 300)
{
    // Time, interval and address, then eight fixed measurement values and the energy, which
    // std::to_string writes with six decimals.
    return timeText(row) + ";" + std::to_string(interval) + ";" + std::to_string(address)
         + ";400.000;2.000;800.000;230.000;3.400;780.000;35.000;" + std::to_string(energy);
}

std::vector<std::string> header(int linesBeforeMessung = 2)
{
    std::vector<std::string> lines = {"[info]"};
    // The plant line has blanks around it, mixed case and a single high byte; the reader trims it
    // and stores it converted to UTF-8.
    lines.push_back(" anLAGE=Dach S\xfc" "d ");
    while (static_cast<int>(lines.size()) < linesBeforeMessung)
        lines.push_back("Kommentar");
    lines.push_back("[messung]");
    lines.push_back(";s;Adresse;U_DC_0;I_DC_0;P_DC_WR;U_AC_0;I_AC_0;P_AC_WR;T_WR;E_D_WR");
    lines.push_back(";s;;V;A;W;V;A;W;\xb0" "C;Wh");
    lines.push_back("[Start]");
    return lines;
}

// rows x inverters regular data lines after the header.
std::vector<std::string> dayLines(int rows, int inverters)
{
    // Lines are row by row, and within a row inverter 1 first, as the logger writes them.
    std::vector<std::string> lines = header();
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < inverters; ++j)
            lines.push_back(dataLine(r, j + 1));
    return lines;
}

std::string joined(const std::vector<std::string>& lines, bool lastLineEnd = true)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        // Without lastLineEnd the final line has no CRLF after it.
        if (i + 1 < lines.size() || lastLineEnd)
            text += "\r\n";
    }
    return text;
}

class CWrDataFileTest : public ::testing::Test {
protected:
    void openProject(int inverters, int intervall = 300)
    {
        m_project.reset(); // its end resets the context: before the next project opens
        m_project = std::make_unique<DataTestProject>(inverters, intervall, platform::DateTime(2007, 1, 1));
        // Makes the 2006 year folder the test day's file goes into.
        m_project->wrDataYearFolder(2006);
    }

    // Writes raw bytes at exactly the path Read will open.
    void writeDay(const std::string& bytes) { DataTestProject::writeFile(CWrDataFile::PathOf(Day), bytes); }

    // Reads the day; the boxes shown are in m_boxes.
    bool readDay(CWrDayData& record)
    {
        m_boxes.reset(); // guards restore in reverse order of their making
        m_boxes = std::make_unique<platform::ScriptedMessageService::Guard>();
        return CWrDataFile::Read(Day, &record);
    }

    std::vector<std::string> shownTexts()
    {
        std::vector<std::string> texts;
        // The boxes shown since the last readDay, in order.
        for (const auto& box : (*m_boxes)->shown())
            texts.push_back(box.text);
        return texts;
    }

    std::unique_ptr<DataTestProject> m_project;
    std::unique_ptr<platform::ScriptedMessageService::Guard> m_boxes;
};

} // namespace

TEST(CWrDataFileName, IsMadeOfTheDateWithTwoDigitParts)
{
    const struct {
        platform::DateTime date;
        const char* name;
    } cases[] = {{platform::DateTime(2006, 12, 3), "int_kwr_061203.txt"},
                 {platform::DateTime(2005, 1, 31), "int_kwr_050131.txt"},
                 {platform::DateTime(2010, 10, 10), "int_kwr_101010.txt"}};
    for (const auto& c : cases) {
        std::string name;
        // The name is int_kwr_ plus two digits each of year, month and day.
        EXPECT_TRUE(CWrDataFile::MakeInverterFileName(name, c.date));
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(CWrDataFileTest, ReadsRowsUnitsPlantLineAndDaySums)
{
    openProject(2);
    writeDay(joined(dayLines(3, 2)));
    CWrDayData record;
    // 3 rows of 2 inverters at 10 Wh per line give 30 Wh per inverter and 60 Wh for the day.
    ASSERT_TRUE(readDay(record));
    // The day's path is the project path, then WrData, the four-digit year and the file name.
    EXPECT_EQ(CWrDataFile::PathOf(Day), m_project->projectPath() + "WrData/2006/int_kwr_061203.txt");
    EXPECT_EQ(record.PlantText, "anLAGE=Dach S\xc3\xbc" "d");
    EXPECT_EQ(record.Units[7], "\xc2\xb0" "C");
    EXPECT_EQ(record.Units[0], "s");
    // row(inverter index, row index): inverter 2's third row, stamped 06:15:00.
    const WrIntervalRow& row = record.row(1, 2);
    EXPECT_EQ(row.hour, 6);
    EXPECT_EQ(row.minute, 15);
    EXPECT_EQ(row.interval, 300);
    EXPECT_EQ(row.address, 2);
    EXPECT_DOUBLE_EQ(row.U_DC_0, 400.0);
    EXPECT_DOUBLE_EQ(row.P_AC_WR, 780.0);
    EXPECT_DOUBLE_EQ(row.T_WR, 35.0);
    // A row past the last one in the file holds no data.
    EXPECT_TRUE(record.row(0, 3).hasNoData());
    EXPECT_DOUBLE_EQ(record.DaySums[0], 30.0);
    EXPECT_DOUBLE_EQ(record.DaySums[1], 30.0);
    EXPECT_DOUBLE_EQ(record.DayTotal, 60.0);
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(CWrDataFileTest, MissingFileIsSilent)
{
    openProject(2);
    CWrDayData record;
    // A missing file returns false without showing a box.
    EXPECT_FALSE(readDay(record));
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(CWrDataFileTest, MessungIsLookedForInTheFirstHundredLines)
{
    openProject(1);
    const struct {
        int line;
        bool accepted;
    } cases[] = {{100, true}, {101, false}};
    for (const auto& c : cases) {
        writeDay(joined(header(c.line - 1)) + dataLine(0, 1) + "\r\n");
        CWrDayData record;
        EXPECT_EQ(readDay(record), c.accepted) << c.line;
        EXPECT_EQ(shownTexts(), c.accepted ? std::vector<std::string>() : std::vector<std::string>{FormatMessage});
    }
}

TEST_F(CWrDataFileTest, StartIsLookedForInTheHundredLinesAfterTheUnitLine)
{
    openProject(1);
    const struct {
        int line; // of "[Start]", counted from the line after the unit line
        bool accepted;
    } cases[] = {{1, true}, {100, true}, {101, false}};
    for (const auto& c : cases) {
        std::vector<std::string> lines = header();
        // Drops "[Start]" so it can be placed after the given number of padding lines.
        lines.pop_back();
        for (int n = 1; n < c.line; ++n)
            lines.push_back("Kommentar");
        // Blanks around the marker are allowed.
        lines.push_back(" [Start] ");
        lines.push_back(dataLine(0, 1));
        writeDay(joined(lines));
        CWrDayData record;
        EXPECT_EQ(readDay(record), c.accepted) << c.line;
        EXPECT_EQ(shownTexts(), c.accepted ? std::vector<std::string>() : std::vector<std::string>{FormatMessage});
    }
}

TEST_F(CWrDataFileTest, RowsBeyondTheTableAreNotRead)
{
    openProject(1);
    // One row more than the table holds: the extra row is ignored and the read still succeeds.
    writeDay(joined(dayLines(MAX_DAY_INTERVALS + 1, 1)));
    CWrDayData record;
    ASSERT_TRUE(readDay(record));
    EXPECT_EQ(record.row(0, MAX_DAY_INTERVALS - 1).address, 1);
    // Each of the MAX_DAY_INTERVALS rows read adds 10 Wh.
    EXPECT_DOUBLE_EQ(record.DaySums[0], 10.0 * MAX_DAY_INTERVALS);
}

TEST_F(CWrDataFileTest, BrokenHeadersAreFormatErrors)
{
    openProject(1);
    const std::string data = dataLine(0, 1);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty file", ""},
        {"no messung", "[info]\r\nAnlage=x\r\n"},
        {"wrong column", "[info]\r\n[messung]\r\n;s;Adr;U_DC_0;I_DC_0;P_DC_WR;U_AC_0;I_AC_0;P_AC_WR;T_WR;E_D_WR\r\n;s;;V;A;W;V;A;W;C;Wh\r\n[Start]\r\n" + data},
        {"short column line", "[info]\r\n[messung]\r\n;s;Adresse;U_DC_0\r\n;s;;V;A;W;V;A;W;C;Wh\r\n[Start]\r\n" + data},
        {"short unit line", "[info]\r\n[messung]\r\n;s;Adresse;U_DC_0;I_DC_0;P_DC_WR;U_AC_0;I_AC_0;P_AC_WR;T_WR;E_D_WR\r\n;s;;V;A;W;V;A;W;C\r\n[Start]\r\n" + data},
        {"no start", "[info]\r\n[messung]\r\n;s;Adresse;U_DC_0;I_DC_0;P_DC_WR;U_AC_0;I_AC_0;P_AC_WR;T_WR;E_D_WR\r\n;s;;V;A;W;V;A;W;C;Wh\r\n" + data},
        {"start as last line", "[info]\r\n[messung]\r\n;s;Adresse;U_DC_0;I_DC_0;P_DC_WR;U_AC_0;I_AC_0;P_AC_WR;T_WR;E_D_WR\r\n;s;;V;A;W;V;A;W;C;Wh\r\n[Start]\r\n"},
    };
    for (const auto& c : cases) {
        writeDay(c.text);
        CWrDayData record;
        EXPECT_FALSE(readDay(record)) << c.name;
        EXPECT_EQ(shownTexts(), std::vector<std::string>{FormatMessage}) << c.name;
    }
}

std::string countMessage(int project, int file)
{
    return "Fehler!\nDie Projekteinstellung für die Anzahl der Wechselrichter ist " + std::to_string(project)
         + ".\nDie Wechselrichter-Datei enthält Daten von " + std::to_string(file)
         + " Wechselrichtern.\nDie Einstellung stimmt nicht mit den Daten in der Wechselrichter-Datei überein.\n"
           "Bitte passen Sie die Projekteinstellung an.";
}

// A file that holds as many inverters as the project, with one row whose lines disagree.
std::string rowMessage(int inverters, const char* rowTime, int line, int inverter, const char* lineTime)
{
    return "Fehler!\nDie Projekteinstellung für die Anzahl der Wechselrichter ist " + std::to_string(inverters)
         + ".\nDie Daten der Wechselrichter-Datei zur Uhrzeit " + rowTime + " sind unvollständig: Zeile "
         + std::to_string(line) + " der Datei sollte die Daten des " + std::to_string(inverter)
         + ". Wechselrichters zu dieser Uhrzeit enthalten, hat aber die Uhrzeit " + lineTime
         + ".\nBitte prüfen Sie die Wechselrichter-Datei.";
}

// A file of another inverter count than the project's says how many the file holds; a file of
// the project's count in which one row is broken says which row (by its time) and which line of
// the file (the header takes lines 1 to 6).
TEST_F(CWrDataFileTest, LinesOfARowThatDisagreeGiveTheInverterCountMessage)
{
    std::vector<std::string> oneMissing = dayLines(4, 3);
    oneMissing.erase(oneMissing.begin() + 6 + 3 + 2); // row 1 without inverter 3
    std::vector<std::string> shortFirst = dayLines(3, 3);
    shortFirst[6 + 3] = timeText(1) + ";300;1;401.5"; // row 1's first line cut short
    std::vector<std::string> midnight = dayLines(3, 3);
    midnight[6 + 3 + 1] = "00:00:00;300;2;400.000;2.000;800.000;230.000;3.400;780.000;35.000;10";
    const struct {
        const char* name;
        int inverters;
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        {"three lines per row for two inverters", 2, dayLines(2, 3), countMessage(2, 3)},
        {"two lines per row for three inverters", 3, dayLines(2, 2), countMessage(3, 2)},
        {"one inverter missing in one row", 3, oneMissing, rowMessage(3, "06:10:00", 12, 3, "06:15:00")},
        {"a row's first line cut short", 3, shortFirst, rowMessage(3, "06:10:00", 13, 3, "06:15:00")},
        {"the second inverter at 00:00:00", 3, midnight, rowMessage(3, "06:10:00", 11, 2, "00:00:00")},
    };
    // Each case gets a fresh project with its own inverter count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openProject(c.inverters);
        writeDay(joined(c.lines));
        CWrDayData record;
        EXPECT_FALSE(readDay(record));
        EXPECT_EQ(shownTexts(), std::vector<std::string>{c.message});
    }
    // The third line of the first row was taken as the second row's first inverter.
    openProject(2);
    writeDay(joined(dayLines(2, 3)));
    CWrDayData record;
    EXPECT_FALSE(readDay(record));
    EXPECT_EQ(record.row(0, 1).address, 3);
    EXPECT_EQ(record.row(0, 1).minute, 5);
}

// An empty line fills one row for every inverter with 11:11:11, interval 0 and energy 0. Up to ten
// such lines are accepted; the eleventh is a format error.
TEST_F(CWrDataFileTest, AnEmptyLineStandsForAWholeRowAtMostTenTimes)
{
    const struct {
        int emptyRows;
        bool accepted;
    } cases[] = {{1, true}, {10, true}, {11, false}};
    for (const auto& c : cases) {
        openProject(3);
        std::vector<std::string> lines = header();
        int row = 0;
        // Each pass adds one empty row and one full row, keeping the times in step with the row
        // count.
        for (int e = 0; e < c.emptyRows; ++e) {
            lines.push_back("");
            ++row;
            for (int j = 0; j < 3; ++j)
                lines.push_back(dataLine(row, j + 1));
            ++row;
        }
        writeDay(joined(lines));
        CWrDayData record;
        EXPECT_EQ(readDay(record), c.accepted) << c.emptyRows;
        if (!c.accepted) {
            EXPECT_EQ(shownTexts(), std::vector<std::string>{FormatMessage});
            continue;
        }
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(record.row(j, 0).hour, 11);
            EXPECT_EQ(record.row(j, 0).minute, 11);
            EXPECT_EQ(record.row(j, 0).second, 11);
            EXPECT_EQ(record.row(j, 0).E_D_WR, 0.0);
            EXPECT_EQ(record.row(j, 0).interval, 0);
            EXPECT_EQ(record.row(j, 1).address, j + 1); // the next line starts the next row
        }
        // Only the full rows add energy: 3 inverters times 10 Wh per full row.
        EXPECT_DOUBLE_EQ(record.DayTotal, 3 * 10.0 * c.emptyRows);
    }
}

TEST_F(CWrDataFileTest, AShortLineKeepsItsFieldsOnlyAsTheRowsFirstLine)
{
    openProject(2);
    std::vector<std::string> lines = header();
    // A short first line keeps the fields it has. The rest of its row gets the 11:11:11 filling
    // with address 0, and the next line opens the next row.
    lines.push_back(timeText(0) + ";300;7;401.5");
    lines.push_back(dataLine(1, 1));
    lines.push_back(dataLine(1, 2));
    writeDay(joined(lines));
    CWrDayData first;
    ASSERT_TRUE(readDay(first));
    EXPECT_EQ(first.row(0, 0).hour, 6);
    EXPECT_EQ(first.row(0, 0).minute, 5);
    EXPECT_EQ(first.row(0, 0).address, 7);
    EXPECT_DOUBLE_EQ(first.row(0, 0).U_DC_0, 401.5);
    EXPECT_EQ(first.row(1, 0).hour, 11);
    EXPECT_EQ(first.row(1, 0).address, 0);
    EXPECT_EQ(first.row(1, 1).address, 2);

    lines = header();
    lines.push_back(dataLine(0, 1));
    // The same short line as a row's second line is a format error.
    lines.push_back(timeText(0) + ";300;2;401.5");
    writeDay(joined(lines));
    CWrDayData second;
    EXPECT_FALSE(readDay(second));
    EXPECT_EQ(shownTexts(), std::vector<std::string>{FormatMessage});
}

TEST_F(CWrDataFileTest, DeviatingIntervalsAreAcceptedUpToTenPerInverter)
{
    const struct {
        int deviating;
        bool accepted;
    } cases[] = {{20, true}, {21, false}};
    for (const auto& c : cases) {
        openProject(2, 300);
        std::vector<std::string> lines = header();
        for (int n = 0; n < 30; ++n)
            lines.push_back(dataLine(n / 2, n % 2 + 1, 10.0, n < c.deviating ? 600 : 300));
        writeDay(joined(lines));
        CWrDayData record;
        EXPECT_EQ(readDay(record), c.accepted) << c.deviating;
        if (c.accepted) {
            // An accepted deviating line keeps its own interval in the row.
            EXPECT_EQ(record.row(0, 0).interval, 600);
            EXPECT_TRUE(shownTexts().empty());
        } else {
            EXPECT_EQ(shownTexts(), std::vector<std::string>{
                "Fehler!\nSpeicherintervall der in der Wechselrichter-Datei abgelegten Daten ist 600 s.\n"
                "Die Projekteinstellung ist 300 s.\nBitte passen Sie die Projekteinstellung an."});
        }
    }
}

TEST_F(CWrDataFileTest, LastLineWithoutLineEndAndLfOnlyFilesReadAsUsual)
{
    openProject(2);
    const std::vector<std::string> lines = dayLines(2, 2);
    std::string lfOnly;
    for (const std::string& line : lines)
        lfOnly += line + "\n";
    // Both a file without a final line end and an LF-only file read the same as the CRLF file.
    for (const std::string& text : {joined(lines, false), lfOnly}) {
        writeDay(text);
        CWrDayData record;
        ASSERT_TRUE(readDay(record));
        EXPECT_DOUBLE_EQ(record.DaySums[1], 20.0);
        EXPECT_EQ(record.row(1, 1).address, 2);
    }
}

TEST_F(CWrDataFileTest, WriteRefusesMoreThan500Inverters)
{
    openProject(2);
    platform::ScriptedMessageService::Guard boxes;
    CWrDayData record;
    // The inverter count is checked before anything is written: no file is left behind.
    EXPECT_FALSE(CWrDataFile::Write(Day, &record, 501));
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Fehler beim Erstellen der Wr-Datei!");
    EXPECT_FALSE(std::filesystem::exists(CWrDataFile::PathOf(Day)));
}

TEST_F(CWrDataFileTest, WriteWithoutYearFolderFails)
{
    openProject(1);
    // Write does not make a missing year folder.
    std::filesystem::remove_all(m_project->projectPath() + "WrData/2006");
    platform::ScriptedMessageService::Guard boxes;
    CWrDayData record;
    EXPECT_FALSE(CWrDataFile::Write(Day, &record, 1));
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Fehler beim Öffnen der Wr-Datei!");
}

// When all eight measurements are zero they are written as empty fields, while the energy is
// always written with three decimals. An empty plant text is written as a bare "Anlage" line, and
// the Datum line comes from the day.
TEST_F(CWrDataFileTest, WritesAnAllZeroMeasurementWithEmptyFields)
{
    openProject(1);
    CWrDayData record;
    WrIntervalRow& row = record.row(0, 0);
    row.hour = 10;
    row.minute = 5;
    row.interval = 300;
    row.address = 1;
    row.E_D_WR = 12.5;
    ASSERT_TRUE(CWrDataFile::Write(Day, &record, 1));
    EXPECT_EQ(DataTestProject::readFile(CWrDataFile::PathOf(Day)),
              "[info]\r\nAnlage\r\nDatum=061203\r\n[messung]\r\n"
              ";s;Adresse;U_DC_0;I_DC_0;P_DC_WR;U_AC_0;I_AC_0;P_AC_WR;T_WR;E_D_WR\r\n"
              ";s;;V;A;W;V;A;W;\xb0" "C;Wh\r\n[Start]\r\n"
              "10:05:00;300;1;;;;;;;;12.500\r\n");
}

TEST_F(CWrDataFileTest, WritesEachRowInTheLoggersLineFormatUpToTheFirstEmptyRow)
{
    openProject(1);
    const struct {
        WrIntervalRow row;
        const char* line; // nullptr: not written
    } cases[] = {
        {{6, 5, 7, 300, 12, 400.1234, 2.5, -0.25, 230.0, 0.0, 1234567.125, -5.5, 0.0},
         "06:05:07;300;12;400.123;2.500;-0.250;230.000;0.000;1234567.125;-5.500;0.000"},
        {{11, 11, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "11:11:11;0;0;;;;;;;;0.000"},
        {{23, 59, 0, 900, 3, 0, 0, 0, 0, 0, 0, 0, -1.0}, "23:59:00;900;3;;;;;;;;-1.000"},
        {{0, 0, 0, 300, 1, 1, 1, 1, 1, 1, 1, 1, 1}, nullptr}, // a row without a time ends the day
        {{7, 0, 0, 300, 1, 1, 1, 1, 1, 1, 1, 1, 1}, nullptr},
    };
    CWrDayData record;
    std::string expected;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        // Rows are written in order up to the first row whose time is 00:00:00; everything after
        // it is dropped.
        record.row(0, static_cast<int>(k)) = cases[k].row;
        if (cases[k].line != nullptr)
            expected += std::string(cases[k].line) + "\r\n";
    }
    ASSERT_TRUE(CWrDataFile::Write(Day, &record, 1));
    const std::string text = DataTestProject::readFile(CWrDataFile::PathOf(Day));
    const std::size_t start = text.find("[Start]\r\n");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(text.substr(start + 9), expected);
}

TEST_F(CWrDataFileTest, WrittenRowsReadBackTheSame)
{
    openProject(3);
    CWrDayData record;
    // 150 rows of 3 inverters, each inverter with its own energy of 0.25 Wh times its number.
    for (int r = 0; r < 150; ++r) {
        for (int j = 0; j < 3; ++j) {
            WrIntervalRow& row = record.row(j, r);
            row.hour = 4 + r / 12;
            row.minute = r % 12 * 5;
            row.second = 0;
            row.interval = 300;
            row.address = j + 1;
            row.U_DC_0 = 350.1234 + r;
            row.T_WR = -5.5;
            row.E_D_WR = 0.25 * (j + 1);
        }
    }
    // An unreadable row is written with its time and read back as an ordinary row.
    record.row(0, 7).hour = record.row(0, 7).minute = record.row(0, 7).second = 11;
    record.row(1, 7).hour = record.row(1, 7).minute = record.row(1, 7).second = 11;
    record.row(2, 7).hour = record.row(2, 7).minute = record.row(2, 7).second = 11;
    ASSERT_TRUE(CWrDataFile::Write(Day, &record, 3));

    const std::string text = DataTestProject::readFile(CWrDataFile::PathOf(Day));
    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    // The 7 written header lines, including the Datum line, plus 450 data lines.
    EXPECT_EQ(lines, 7u + 150u * 3u);

    CWrDayData back;
    ASSERT_TRUE(readDay(back));
    for (int r = 0; r < 150; ++r) {
        EXPECT_EQ(back.row(2, r).hour, record.row(2, r).hour) << r;
        EXPECT_EQ(back.row(2, r).minute, record.row(2, r).minute) << r;
        // The value comes back rounded to the three decimals it was written with.
        EXPECT_DOUBLE_EQ(back.row(2, r).U_DC_0, std::round((350.1234 + r) * 1000) / 1000) << r;
        EXPECT_DOUBLE_EQ(back.row(2, r).T_WR, -5.5);
    }
    EXPECT_TRUE(back.row(0, 150).hasNoData());
    // Inverter 3 gives 150 rows of 0.75 Wh.
    EXPECT_DOUBLE_EQ(back.DaySums[2], 150 * 0.75);
}

namespace {

bool sameRow(const WrIntervalRow& a, const WrIntervalRow& b)
{
    // Every field is compared exactly, doubles included.
    return a.hour == b.hour && a.minute == b.minute && a.second == b.second && a.interval == b.interval
        && a.address == b.address && a.U_DC_0 == b.U_DC_0 && a.I_DC_0 == b.I_DC_0 && a.P_DC_WR == b.P_DC_WR
        && a.U_AC_0 == b.U_AC_0 && a.I_AC_0 == b.I_AC_0 && a.P_AC_WR == b.P_AC_WR && a.T_WR == b.T_WR
        && a.E_D_WR == b.E_D_WR;
}

// The first row (inverter, row) where the records differ, or "" when all rows and sums agree.
std::string firstDifference(const CWrDayData& a, const CWrDayData& b, int inverters)
{
    for (int j = 0; j < inverters; ++j) {
        for (int r = 0; r < MAX_DAY_INTERVALS; ++r) {
            if (!sameRow(a.row(j, r), b.row(j, r)))
                return "row " + std::to_string(r) + " of inverter " + std::to_string(j);
        }
        // The day sum of an inverter is checked after all its rows.
        if (a.DaySums[static_cast<std::size_t>(j)] != b.DaySums[static_cast<std::size_t>(j)])
            return "day sum of inverter " + std::to_string(j);
    }
    return a.DayTotal == b.DayTotal ? std::string() : std::string("day total");
}

// Files that stop early, hold an unreadable row, or break off in a bad line.
std::vector<std::pair<const char*, std::string>> shorterDays()
{
    // An empty line between two full rows.
    std::vector<std::string> unreadableRow = header();
    unreadableRow.push_back(dataLine(0, 1, 4.0));
    unreadableRow.push_back(dataLine(0, 2, 4.0));
    unreadableRow.push_back("");
    unreadableRow.push_back(dataLine(2, 1, 4.0));
    unreadableRow.push_back(dataLine(2, 2, 4.0));
    // A second line cut short, which makes the read fail.
    std::vector<std::string> brokenOff = header();
    brokenOff.push_back(dataLine(0, 1, 4.0));
    brokenOff.push_back(timeText(0) + ";300;2;401.5");
    // Two full rows and one line of a third.
    std::vector<std::string> halfRow = dayLines(2, 2);
    halfRow.push_back(dataLine(2, 1, 4.0));
    return {{"two rows", joined(dayLines(2, 2))},
            {"an unreadable row", joined(unreadableRow)},
            {"a row without its last line", joined(halfRow)},
            {"a bad second line", joined(brokenOff)},
            {"no start line", "[info]\r\n[messung]\r\n"}};
}

} // namespace

// The reader writes every row of the inverters it reads: a record read again holds nothing of
// the file before, as a record made for the read would.
TEST_F(CWrDataFileTest, ARecordReadAgainHoldsOnlyTheNewFile)
{
    // The same record is first filled from a six-row day and then reread from each shorter file.
    // It must end up equal to a fresh record reading the same bytes, failed reads included.
    for (const auto& [name, bytes] : shorterDays()) {
        openProject(2);
        CWrDayData reused;
        writeDay(joined(dayLines(6, 2)));
        ASSERT_TRUE(readDay(reused));
        writeDay(bytes);
        const bool again = readDay(reused);
        CWrDayData fresh;
        EXPECT_EQ(readDay(fresh), again) << name;
        EXPECT_EQ(firstDifference(reused, fresh, 2), "") << name;
    }
}

// A reader that asks for the day's energy only gets the same outcome, messages and day sums;
// the values it did not ask for read as 0.
TEST_F(CWrDataFileTest, ColumnsNotAskedForReadAsZeroWithTheSameOutcome)
{
    // A whole five-row day is added to the shorter files so that a successful read is compared
    // too.
    std::vector<std::pair<const char*, std::string>> days = shorterDays();
    days.emplace_back("a whole day", joined(dayLines(5, 2)));
    for (const auto& [name, bytes] : days) {
        openProject(2);
        writeDay(bytes);
        CWrDayData all;
        const bool allRead = readDay(all);
        const std::vector<std::string> allTexts = shownTexts();
        m_boxes.reset();
        m_boxes = std::make_unique<platform::ScriptedMessageService::Guard>();
        CWrDayData energy;
        // Asking only for the energy column fills time, interval and energy; the address and
        // measurements stay zero.
        EXPECT_EQ(CWrDataFile::Read(Day, &energy, WrColumns::E_D_WR), allRead) << name;
        EXPECT_EQ(shownTexts(), allTexts) << name;
        for (int j = 0; j < 2; ++j) {
            for (int r = 0; r < MAX_DAY_INTERVALS; ++r) {
                WrIntervalRow expected;
                expected.hour = all.row(j, r).hour;
                expected.minute = all.row(j, r).minute;
                expected.second = all.row(j, r).second;
                expected.interval = all.row(j, r).interval;
                expected.E_D_WR = all.row(j, r).E_D_WR;
                ASSERT_TRUE(sameRow(energy.row(j, r), expected)) << name << ": row " << r << " of " << j;
            }
        }
        // Day sums are compared only for reads that succeed.
        if (allRead) {
            EXPECT_EQ(energy.DaySums[0], all.DaySums[0]) << name;
            EXPECT_EQ(energy.DayTotal, all.DayTotal) << name;
        }
    }
}

TEST(CWrDayData, ARowStaysInPlaceWhenLaterInvertersAreWritten)
{
    // The record is large, so it is made on the heap.
    auto record = std::make_unique<CWrDayData>();
    WrIntervalRow& first = record->row(0, 5);
    // Rows are filled for every other inverter to check that the first row's reference still
    // points at the same row.
    for (int j = 1; j < MAX_WR_NUMBER; ++j)
        record->row(j, 0).E_D_WR = 1.0;
    first.E_D_WR = 2.0;
    EXPECT_EQ(&first, &record->row(0, 5));
    // The const overload of row() reads the same storage.
    EXPECT_EQ(std::as_const(*record).row(0, 5).E_D_WR, 2.0);
}

TEST(CWrDayData, UnwrittenRowsReadAsZeroAndCopyKeepsThePlantText)
{
    CWrDayData source;
    // The last inverter's last row, never written, reads as empty.
    EXPECT_TRUE(source.row(499, 289).hasNoData());
    source.row(4, 10).E_D_WR = 3.0;
    source.DaySums[4] = 3.0;
    source.PlantText = "Anlage=Quelle";
    source.Units[0] = "sec";
    CWrDayData destination;
    destination.row(20, 0).E_D_WR = 9.0;
    destination.PlantText = "Anlage=Ziel";
    // Copy replaces rows, day sums and units, clearing rows the source does not have, but leaves
    // the destination's plant text as it was.
    EXPECT_TRUE(CWrDayData::Copy(&destination, &source));
    EXPECT_EQ(destination.row(4, 10).E_D_WR, 3.0);
    EXPECT_EQ(destination.row(20, 0).E_D_WR, 0.0);
    EXPECT_EQ(destination.DaySums[4], 3.0);
    EXPECT_EQ(destination.Units[0], "sec");
    EXPECT_EQ(destination.PlantText, "Anlage=Ziel");
}
