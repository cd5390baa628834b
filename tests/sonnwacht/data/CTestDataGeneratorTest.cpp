/*
 * Tests CTestDataGenerator, which writes synthetic inverter day files in the logger's text format
 * into a given folder. The tests check the raw text, read the day back through CWrDataFile, count
 * the files a run of days produces, and check the message shown when a target folder cannot be
 * made. DataTestProject sets up a project with the given inverter count, storage interval and date
 * for each test.
 */
#include "DataTestProject.h"

#include "sonnwacht/data/CTestDataGenerator.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"

#include "platform/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(CTestDataGenerator, TheFirstDecemberFileReadsAsTheKnownDay)
{
    // A project of 23 inverters storing every 900 s, so a day has 96 rows of 15 minutes.
    DataTestProject project(23, 900, platform::DateTime(2006, 1, 31));
    const std::string folder = project.wrDataYearFolder(2005);
    CTestDataGenerator generator(folder);
    // The generator writes into the project's 2005 year folder, where CWrDataFile looks for a
    // December 2005 day.
    ASSERT_TRUE(generator.WriteDayFile(platform::DateTime(2005, 12, 1)));

    const std::string text = DataTestProject::readFile(folder + "/int_kwr_051201.txt");
    // rfind at position 0 tests for a prefix; the file uses CRLF line ends.
    EXPECT_EQ(text.rfind("[info]\r\nAnlage=PV-Anlage\r\nDatum=051201\r\n[messung]\r\n", 0), 0u);
    const std::size_t start = text.find("[Start]\r\n");
    ASSERT_NE(start, std::string::npos);
    // Skips the 9 characters of "[Start]\r\n" to reach the first data line.
    const std::string data = text.substr(start + 9);
    EXPECT_EQ(data.rfind("00:15:00;900;1;100.000;", 0), 0u);
    std::size_t lines = 0;
    for (char c : data)
        lines += c == '\n';
    // 96 rows of 15 minutes times 23 inverters gives 2208 data lines.
    EXPECT_EQ(lines, 96u * 23u);
    // The day's last row is stamped 24:00:00, and its line for inverter 23 carries the value
    // 305.000.
    EXPECT_NE(data.find("\r\n24:00:00;900;23;305.000;"), std::string::npos);

    CWrDayData record;
    // Read locates the file through the current project and the date alone, so the generated file
    // must sit where the project expects it.
    ASSERT_TRUE(CWrDataFile::Read(platform::DateTime(2005, 12, 1), &record));
    EXPECT_DOUBLE_EQ(record.DaySums[1], 480.0);
    EXPECT_DOUBLE_EQ(record.DayTotal, 121440.0);
}

TEST(CTestDataGenerator, GeneratesFortyDaysAndSaysSo)
{
    DataTestProject project(23, 900, platform::DateTime(2006, 1, 31));
    // The Testdaten folder does not exist yet; the generator makes it because its parent exists.
    const std::string folder = project.dataFolder() + "/Testdaten";
    platform::ScriptedMessageService::Guard boxes;
    EXPECT_TRUE(CTestDataGenerator(folder).GenerateDays());
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    // The folder holds only the generator's output, so the entry count is the number of days
    // written.
    EXPECT_EQ(files, 40);
    // The run ends at 9 January 2006; no file is written for the 10th.
    EXPECT_TRUE(std::filesystem::exists(folder + "/int_kwr_060109.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/int_kwr_060110.txt"));
    ASSERT_EQ(boxes->count(), 1u);
    // A successful run ends with one "Fertig!" box.
    EXPECT_EQ(boxes->shown()[0].text, "Fertig!");
}

TEST(CTestDataGenerator, AFolderThatCannotBeMadeFails)
{
    DataTestProject project(23, 900, platform::DateTime(2006, 1, 31));
    platform::ScriptedMessageService::Guard boxes;
    // One level only: a missing parent is not created.
    const std::string folder = project.dataFolder() + "/fehlt/Testdaten";
    CTestDataGenerator generator(folder);
    EXPECT_FALSE(generator.WriteDayFile(platform::DateTime(2005, 12, 1)));
    ASSERT_EQ(boxes->count(), 1u);
    // The file and why it could not be written.
    EXPECT_EQ(boxes->shown()[0].text.rfind("Fehler beim Öffnen der Datei!\n\n" + folder
                                               + "/int_kwr_051201.txt\n\nDer Ordner kann nicht angelegt werden: ", 0),
              0u)
        << boxes->shown()[0].text;
}
