#include "DataTestProject.h"

#include "sonnwacht/data/CTestDataGenerator.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"

#include "platform/ScriptedMessageService.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

TEST(CTestDataGenerator, TheFirstDecemberFileReadsAsTheKnownDay)
{
    DataTestProject project(23, 900, platform::DateTime(2006, 1, 31));
    const std::string folder = project.wrDataYearFolder(2005);
    CTestDataGenerator generator(folder);
    ASSERT_TRUE(generator.WriteDayFile(platform::DateTime(2005, 12, 1)));

    const std::string text = DataTestProject::readFile(folder + "/int_kwr_051201.txt");
    EXPECT_EQ(text.rfind("[info]\r\nAnlage=PV-Anlage\r\nDatum=051201\r\n[messung]\r\n", 0), 0u);
    const std::size_t start = text.find("[Start]\r\n");
    ASSERT_NE(start, std::string::npos);
    const std::string data = text.substr(start + 9);
    EXPECT_EQ(data.rfind("00:15:00;900;1;100.000;", 0), 0u);
    std::size_t lines = 0;
    for (char c : data)
        lines += c == '\n';
    EXPECT_EQ(lines, 96u * 23u);
    EXPECT_NE(data.find("\r\n24:00:00;900;23;305.000;"), std::string::npos);

    CWrDayData record;
    ASSERT_TRUE(CWrDataFile::Read(platform::DateTime(2005, 12, 1), &record));
    EXPECT_DOUBLE_EQ(record.DaySums[1], 480.0);
    EXPECT_DOUBLE_EQ(record.DayTotal, 121440.0);
}

TEST(CTestDataGenerator, GeneratesFortyDaysAndSaysSo)
{
    DataTestProject project(23, 900, platform::DateTime(2006, 1, 31));
    const std::string folder = project.dataFolder() + "/Testdaten";
    platform::ScriptedMessageService::Guard boxes;
    EXPECT_TRUE(CTestDataGenerator(folder).GenerateDays());
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 40);
    EXPECT_TRUE(std::filesystem::exists(folder + "/int_kwr_060109.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/int_kwr_060110.txt"));
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Fertig!");
}

TEST(CTestDataGenerator, AFolderThatCannotBeMadeFails)
{
    DataTestProject project(23, 900, platform::DateTime(2006, 1, 31));
    platform::ScriptedMessageService::Guard boxes;
    // One level only: a missing parent is not created.
    CTestDataGenerator generator(project.dataFolder() + "/fehlt/Testdaten");
    EXPECT_FALSE(generator.WriteDayFile(platform::DateTime(2005, 12, 1)));
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Fehler beim Öffnen der Datei!");
}

namespace {

struct ToolRun {
    bool finished = false;
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the tool without a screen, as over ssh or in a script.
ToolRun runTool(const std::string& folder)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    tool.setProcessEnvironment(environment);
    tool.start(SW_TESTDATA_TOOL, {QString::fromStdString(folder)});
    ToolRun run;
    run.finished = tool.waitForStarted(30000) && tool.waitForFinished(60000);
    if (!run.finished) {
        tool.kill();
        tool.waitForFinished(10000);
        return run;
    }
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = tool.readAllStandardOutput().toStdString();
    run.err = tool.readAllStandardError().toStdString();
    return run;
}

} // namespace

// The command-line tool never waits on a box: it says "Fertig!" on stdout and exits 0, or
// names the failure on stderr and exits 1.
TEST(TestDataTool, SaysFertigOrFailsWithoutAScreen)
{
    QTemporaryDir folder;
    const std::string target = folder.path().toStdString() + "/Testdaten";
    const ToolRun done = runTool(target);
    ASSERT_TRUE(done.finished) << "the tool did not end by itself";
    EXPECT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(done.out, "Fertig!\n");
    EXPECT_TRUE(std::filesystem::exists(target + "/int_kwr_051201.txt"));
    EXPECT_TRUE(std::filesystem::exists(target + "/int_kwr_060109.txt"));

    const ToolRun failed = runTool(folder.path().toStdString() + "/fehlt/Testdaten");
    ASSERT_TRUE(failed.finished) << "the tool did not end by itself";
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_NE(failed.err.find("Fehler beim Öffnen der Datei!"), std::string::npos) << failed.err;
}
