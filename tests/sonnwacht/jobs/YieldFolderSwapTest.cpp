// What the open does with what an interrupted recalculation left, in a project whose folder
// others may write to: a link swapped in for "Ertrag" or its marker between the look and the act
// reaches nothing outside.
#include "YieldFolderSwap.h"

#include "platform/ScriptedMessageService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kNewTotal = "Gesamtwert PV-Anlage:\r\n4857600.000\r\n\r\nGesamtwert aktueller Monat:\r\n"
                              "1092960.000\r\n\r\nXXXXX\r\n";

void writeFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry below root with its bytes (a link with its text, a folder as such).
std::map<std::string, std::string> snapshotOf(const std::string& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        if (entry.is_symlink())
            entries[path] = "-> " + fs::read_symlink(path).string();
        else if (entry.is_regular_file())
            entries[path] = readFile(path);
        else
            entries[path] = "folder";
    }
    return entries;
}

// The two names exchanged when the open has found a committed run's marker and acts on it next.
struct Exchange {
    std::string a;
    std::string b;
    bool done = false;
};
Exchange g_exchange;

void exchangeAtMarkerFound(const char* step)
{
    if (std::string(step) != "markerFound")
        return;
    g_exchange.done = ::renameat2(AT_FDCWD, g_exchange.a.c_str(), AT_FDCWD, g_exchange.b.c_str(), RENAME_EXCHANGE) == 0;
}

struct MarkerRace {
    const char* name;
    const char* swapped; // below the project folder, exchanged for a link to outside
    const char* target;  // below the outside folder: where the link leads
};

void PrintTo(const MarkerRace& race, std::ostream* out)
{
    *out << race.name;
}

class MarkerRaceTest : public ::testing::TestWithParam<MarkerRace> {
protected:
    void TearDown() override { YieldFolderSwap::setStepHookForTesting(nullptr); }

    QTemporaryDir m_dir;
    platform::ScriptedMessageService::Guard m_messages;
};

// A committed run (the marker in "Ertrag", the old files kept beside it) and, outside the
// project, a folder of the same shape holding a marker of its own.
TEST_P(MarkerRaceTest, ALinkSwappedInBeforeTheActReachesNothingOutside)
{
    const MarkerRace& race = GetParam();
    ASSERT_TRUE(m_dir.isValid());
    const std::string project = m_dir.path().toStdString() + "/Projekt/";
    const std::string outside = m_dir.path().toStdString() + "/aussen/";
    writeFile(project + "Result.zab", "old total\r\n");
    writeFile(project + "Ertrag/2005/1_12_2005.yek", "new day\r\n");
    writeFile(project + "Ertrag/.Result.zab.neu", kNewTotal);
    writeFile(project + ".Ertrag.alt/2005/1_12_2005.yek", "old day\r\n");
    writeFile(outside + ".Result.zab.neu", "outside total\r\n");
    writeFile(outside + "2005/1_12_2005.yek", "outside day\r\n");
    const std::string swapped = project + race.swapped;
    const std::string link = swapped + ".verweis";
    fs::create_symlink(outside + race.target, link);
    const auto outsideBefore = snapshotOf(outside);
    g_exchange = {swapped, link, false};
    YieldFolderSwap::setStepHookForTesting(&exchangeAtMarkerFound);

    EXPECT_TRUE(YieldFolderSwap(project).finishLeftOver());

    ASSERT_TRUE(g_exchange.done);
    EXPECT_EQ(snapshotOf(outside), outsideBefore);
    EXPECT_EQ(readFile(project + "Result.zab"), kNewTotal);
    EXPECT_FALSE(fs::exists(project + ".Ertrag.alt"));
    EXPECT_EQ(m_messages->count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkerRaceTest, ::testing::Values(
    MarkerRace{"ErtragForALinkToAFolderOutside", "Ertrag", ""},
    MarkerRace{"TheMarkerForALinkToAFileOutside", "Ertrag/.Result.zab.neu", ".Result.zab.neu"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
