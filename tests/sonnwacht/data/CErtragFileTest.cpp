/*
 * Tests the day-yield files, the plant result file and the CErtragValues helpers on temporary
 * projects made by DataTestProject. It checks paths, exact file text, rounding and sums on reading
 * back, and which failures stay silent and which show a box. No data file may be read or written
 * outside the data folder. Only the first WrNumber entries of the value arrays are written, read,
 * copied or subtracted.
 */
#include "DataTestProject.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CResultDataFile.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/ScriptedMessageService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const platform::DateTime Day(2006, 12, 3);

} // namespace

TEST(CErtragFilePath, NamesDayMonthYearWithoutLeadingZeros)
{
    DataTestProject project(1, 300, platform::DateTime(2007, 6, 1));
    // Ertrag/<year>/<day>_<month>_<year>.yek without zero padding: 3 December 2006 gives
    // 3_12_2006.
    EXPECT_EQ(CErtragFile::PathOf(platform::DateTime(2007, 1, 1)), project.projectPath() + "Ertrag/2007/1_1_2007.yek");
    EXPECT_EQ(CErtragFile::PathOf(Day), project.projectPath() + "Ertrag/2006/3_12_2006.yek");
    EXPECT_EQ(CResultDataFile::Path(), project.projectPath() + "Result.zab");
}

TEST(CErtragFile, WritesTheTenLinesAndReadsBackRoundedValuesWithTheirSums)
{
    DataTestProject project(3, 300, platform::DateTime(2007, 6, 1));
    // The third inverter's address replaces its number in the file. It holds two bytes per
    // character in the record and one in the file, as the expected text shows.
    SonnwachtContext::project().WrAddresses[2] = "S\xc3\xbc" "d";
    CErtragValues values;
    // 0.00049 is written as 0.000 with three decimals and reads back as 0.
    values.DayValues = {1234.5, 987.0, 0.00049};
    values.MonthValues = {10.0, 20.0, 30.0};
    values.YearValues = {100.12345, 200.0, 300.0};
    values.DayValues[3] = 55.0; // beyond WrNumber: neither written nor read
    ASSERT_TRUE(CErtragFile::Write(Day, &values));
    // Three sections of "address: value; " with three decimals, CRLF line ends, a blank line
    // between sections and a closing XXXXX line.
    EXPECT_EQ(DataTestProject::readFile(CErtragFile::PathOf(Day)),
              "Tageswerte Wechselrichter:\r\n1: 1234.500; 2: 987.000; S\xfc" "d: 0.000; \r\n\r\n"
              "Tages-Gesamtwerte Wechselrichter aktueller Monat:\r\n1: 10.000; 2: 20.000; S\xfc" "d: 30.000; \r\n\r\n"
              "Tages-Gesamtwerte Wechselrichter aktuelles Jahr:\r\n1: 100.123; 2: 200.000; S\xfc" "d: 300.000; \r\n\r\n"
              "XXXXX\r\n");

    CErtragValues back;
    ASSERT_TRUE(CErtragFile::Read(Day, &back));
    EXPECT_DOUBLE_EQ(back.DayValues[0], 1234.5);
    EXPECT_DOUBLE_EQ(back.DayValues[2], 0.0);
    EXPECT_DOUBLE_EQ(back.YearValues[0], 100.123);
    EXPECT_EQ(back.DayValues[3], 0.0);
    // The totals are sums of the values as read back: 1234.5 + 987 + 0 = 2221.5 for the day, 60
    // for the month and 100.123 + 200 + 300 = 600.123 for the year.
    EXPECT_DOUBLE_EQ(back.ThirdTotal, 2221.5);
    EXPECT_DOUBLE_EQ(back.MonthTotal, 60.0);
    EXPECT_DOUBLE_EQ(back.YearTotal, 600.123);
}

TEST(CErtragFile, ReadingADayWithoutFileIsSilent)
{
    DataTestProject project(3, 300, platform::DateTime(2007, 6, 1));
    platform::ScriptedMessageService::Guard boxes;
    CErtragValues values;
    EXPECT_FALSE(CErtragFile::Read(Day, &values));
    EXPECT_EQ(boxes->count(), 0u);
}

TEST(CErtragFile, WritingWithoutErtragFolderFails)
{
    DataTestProject project(3, 300, platform::DateTime(2007, 6, 1));
    // Write does not create the missing folder. It reports the year folder and the reason, and
    // leaves Ertrag absent.
    std::filesystem::remove_all(project.projectPath() + "Ertrag");
    platform::ScriptedMessageService::Guard boxes;
    CErtragValues values;
    EXPECT_FALSE(CErtragFile::Write(Day, &values));
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Fehler beim Öffnen der Ertrag-Datei!\n\nOrdner: " + project.projectPath()
                                          + "Ertrag/2006\nGrund: Die Datei oder der Ordner ist nicht vorhanden.");
    EXPECT_FALSE(std::filesystem::exists(project.projectPath() + "Ertrag"));
}

TEST(CErtragFile, EntriesMissingFromAnOlderFileReadAsZero)
{
    DataTestProject project(2, 300, platform::DateTime(2007, 6, 1));
    CErtragValues values;
    values.DayValues = {5.0, 7.0};
    values.MonthValues = {50.0, 70.0};
    values.YearValues = {500.0, 700.0};
    ASSERT_TRUE(CErtragFile::Write(Day, &values));
    // The two inverters added after writing have no entries in the file. They read as 0, replacing
    // the preset 9.0, and the day total stays 5 + 7 = 12.
    SonnwachtContext::project().WrNumber = 4; // two inverters added since
    CErtragValues back;
    back.DayValues.fill(9.0);
    ASSERT_TRUE(CErtragFile::Read(Day, &back));
    EXPECT_EQ(back.DayValues[1], 7.0);
    EXPECT_EQ(back.DayValues[2], 0.0);
    EXPECT_EQ(back.DayValues[3], 0.0);
    EXPECT_EQ(back.YearValues[3], 0.0);
    EXPECT_DOUBLE_EQ(back.ThirdTotal, 12.0);
}

TEST(CResultDataFile, WritesAndReadsTheTwoPlantTotals)
{
    DataTestProject project(2, 300, platform::DateTime(2007, 6, 1));
    CErtragValues values;
    // Only ThirdTotal and MonthTotal are stored, at three decimals. YearTotal is left untouched by
    // Read, so back keeps its 8.0.
    values.ThirdTotal = 123456.7891;
    values.MonthTotal = 42.0;
    values.YearTotal = 5.0;
    ASSERT_TRUE(CResultDataFile::Write(&values));
    EXPECT_EQ(DataTestProject::readFile(CResultDataFile::Path()),
              "Gesamtwert PV-Anlage:\r\n123456.789\r\n\r\nGesamtwert aktueller Monat:\r\n42.000\r\n\r\nXXXXX\r\n");
    CErtragValues back;
    back.YearTotal = 8.0;
    ASSERT_TRUE(CResultDataFile::Read(&back));
    EXPECT_DOUBLE_EQ(back.ThirdTotal, 123456.789);
    EXPECT_DOUBLE_EQ(back.MonthTotal, 42.0);
    EXPECT_EQ(back.YearTotal, 8.0);
}

TEST(CResultDataFile, MissingFileShowsItsMessage)
{
    DataTestProject project(2, 300, platform::DateTime(2007, 6, 1));
    // Unlike a missing day file, a missing result file is reported.
    std::filesystem::remove(CResultDataFile::Path());
    platform::ScriptedMessageService::Guard boxes;
    CErtragValues values;
    EXPECT_FALSE(CResultDataFile::Read(&values));
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Fehler beim Öffnen der ResultData-Datei!");
}

TEST(CErtragValues, CopyAndSubtractTouchOnlyTheProjectsInverters)
{
    DataTestProject project(2, 300, platform::DateTime(2007, 6, 1));
    CErtragValues source;
    source.DayValues = {1.0, 2.0, 3.0};
    source.YearValues = {4.0, 5.0, 6.0};
    source.ThirdTotal = 7.0;
    CErtragValues destination;
    // Copies the entries of the two inverters and the totals; entry 2 keeps its zero.
    EXPECT_TRUE(CErtragValues::CopyValues(&destination, &source));
    EXPECT_EQ(destination.DayValues[1], 2.0);
    EXPECT_EQ(destination.DayValues[2], 0.0);
    EXPECT_EQ(destination.YearValues[1], 5.0);
    EXPECT_EQ(destination.ThirdTotal, 7.0);

    WrValueArray out{};
    out[2] = 99.0;
    // out[i] = year − day for the two inverters: 4 − 1 = 3 and 5 − 2 = 3. out[2] keeps 99.
    EXPECT_TRUE(CErtragValues::SubtractValues(out, source.YearValues, source.DayValues));
    EXPECT_EQ(out[0], 3.0);
    EXPECT_EQ(out[1], 3.0);
    EXPECT_EQ(out[2], 99.0);
}

// With no project open (the default record's ProjectPath "C:\\temp") or a project path that
// leaves the data folder, no data file is read or written: the working folder, where such a
// path would lead, stays empty.
TEST(DataFiles, NothingIsReadOrWrittenOutsideTheDataFolder)
{
    DataTestProject project(2, 300, platform::DateTime(2007, 6, 1));
    const std::string data = project.dataFolder();
    QTemporaryDir working;
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder becomes an empty temporary folder, so any file a relative or escaping
    // path reached would show up in is_empty.
    std::filesystem::current_path(working.path().toStdString());
    // Cases: the default path, an empty path, a relative path, the data folder itself, a path
    // climbing out with "..", and the working folder. Each must be refused.
    for (const std::string& path : {std::string("C:\\temp"), std::string(""), std::string("Projekte/Dach/"),
                                    data + "/", data + "/Projekte/../../", working.path().toStdString() + "/"}) {
        SonnwachtContext::project().ProjectPath = path;
        platform::ScriptedMessageService::Guard boxes;
        CErtragValues values;
        values.DayValues[0] = 5.0;
        auto day = std::make_unique<CWrDayData>();
        EXPECT_FALSE(CResultDataFile::Write(&values)) << path;
        EXPECT_FALSE(CResultDataFile::Read(&values)) << path;
        EXPECT_FALSE(CErtragFile::Write(Day, &values)) << path;
        EXPECT_FALSE(CErtragFile::Read(Day, &values)) << path;
        EXPECT_FALSE(CErtragFile::UpdateDayValues(Day, &values)) << path;
        EXPECT_FALSE(CWrDataFile::Write(Day, day.get(), 2)) << path;
        EXPECT_FALSE(CWrDataFile::Read(Day, day.get())) << path;
        EXPECT_TRUE(std::filesystem::is_empty(working.path().toStdString())) << path;
        // Refused paths fail quietly, without any message box.
        EXPECT_EQ(boxes->count(), 0u) << path;
    }
    // Restores the working folder before checking that the derived project path is accepted again.
    std::filesystem::current_path(before);
    // The project's own folder, as SetPaths derives it, is accepted.
    ASSERT_TRUE(SonnwachtContext::project().SetPaths());
    CErtragValues values;
    EXPECT_TRUE(CResultDataFile::Write(&values));
}
