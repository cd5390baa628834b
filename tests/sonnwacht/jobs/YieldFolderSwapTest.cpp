// What the open does with what an interrupted recalculation left, in a project whose folder
// others may write to: a link swapped in for "Ertrag" or its marker between the look and the act
// reaches nothing outside, and the files an earlier version kept in "Ertrag_tmp" go back only
// from the two levels where day-yield files lie.
#include "LeftOverYieldReturn.h"
#include "YieldFolderSwap.h"

#include "platform/FolderHandle.h"
#include "platform/ScriptedMessageService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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

// Day-yield files lie in "Ertrag" and its year folders: the files of "Ertrag_tmp" and of its
// folders go back where "Ertrag" lacks them, an older twin goes, and a folder below a year
// folder stays as it is, named once; no folder is made in "Ertrag" for it.
TEST(LeftOverYieldReturnTest, GivesBackTheFilesOfTwoLevelsAndLeavesWhatLiesDeeper)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::ScriptedMessageService::Guard messages;
    const std::string project = dir.path().toStdString() + "/Projekt/";
    writeFile(project + "Ertrag/2005/3_12_2005.yek", "current\r\n");
    const std::map<std::string, std::string> aside = {
        {"flach.yek", "flat\r\n"},
        {"2005/3_12_2005.yek", "older twin\r\n"},
        {"2005/4_12_2005.yek", "kept day\r\n"},
        {"2007/1_1_2007.yek", "new year\r\n"},
        {"2005/tief/5_12_2005.yek", "deeper\r\n"},
        {"2008/tief/noch/x.yek", "deeper still\r\n"},
    };
    for (const auto& [path, bytes] : aside)
        writeFile(project + "Ertrag_tmp/" + path, bytes);

    LeftOverYieldReturn leftOver(project);
    leftOver.giveBack();

    EXPECT_EQ(snapshotOf(project + "Ertrag"), (std::map<std::string, std::string>{
                                                  {project + "Ertrag/flach.yek", "flat\r\n"},
                                                  {project + "Ertrag/2005", "folder"},
                                                  {project + "Ertrag/2005/3_12_2005.yek", "current\r\n"},
                                                  {project + "Ertrag/2005/4_12_2005.yek", "kept day\r\n"},
                                                  {project + "Ertrag/2007", "folder"},
                                                  {project + "Ertrag/2007/1_1_2007.yek", "new year\r\n"},
                                              }));
    EXPECT_EQ(readFile(project + "Ertrag_tmp/2005/tief/5_12_2005.yek"), "deeper\r\n");
    EXPECT_EQ(readFile(project + "Ertrag_tmp/2008/tief/noch/x.yek"), "deeper still\r\n");
    EXPECT_FALSE(fs::exists(project + "Ertrag_tmp/2005/3_12_2005.yek"));
    EXPECT_FALSE(fs::exists(project + "Ertrag_tmp/2007"));
    EXPECT_EQ(leftOver.filesLeft(), 0);
    EXPECT_EQ(leftOver.foldersLeft(), 2);
    ASSERT_EQ(leftOver.refusals().size(), 2u);
    for (const auto& refusal : leftOver.refusals())
        EXPECT_EQ(refusal.reason, LeftOverYieldReturn::Refusal::Reason::TooDeep) << refusal.place;
    ASSERT_EQ(messages->count(), 1u);
    const std::string text = messages->shown()[0].text;
    EXPECT_EQ(text.rfind("Achtung!\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("bleiben 2 Ordner, die"), std::string::npos) << text;
    for (const char* place : {"Ertrag/2005/tief: tiefer als ein Jahresordner", "Ertrag/2008/tief: tiefer als"})
        EXPECT_NE(text.find(project + place), std::string::npos) << text;
}

// The open-file limit raised to at least wanted (the hard limit too where the process may) while
// the guard lives.
class OpenFileLimit {
public:
    explicit OpenFileLimit(rlim_t wanted)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        struct rlimit raised = m_saved;
        raised.rlim_cur = wanted;
        raised.rlim_max = std::max(wanted, m_saved.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
            raised.rlim_max = m_saved.rlim_max;
            raised.rlim_cur = std::min(wanted, m_saved.rlim_max);
            ::setrlimit(RLIMIT_NOFILE, &raised);
        }
    }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

private:
    struct rlimit m_saved {};
};

// A chain of folders "a" in folder, depth deep, with the file "x" in its deepest folder: made and
// measured one level at a time, and removed with the guard.
class FolderChain {
public:
    FolderChain(std::string folder, int depth)
        : m_folder(std::move(folder))
    {
        int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; fd >= 0 && level < depth; ++level) {
            const int next = ::mkdirat(fd, "a", 0755) == 0 ? ::openat(fd, "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
            ::close(fd);
            fd = next;
        }
        if (fd >= 0) {
            ::close(::openat(fd, "x", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            ::close(fd);
        }
    }
    ~FolderChain() { platform::FolderHandle::open(m_folder).removeTree("a"); }
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    // How deep the chain goes down to the file "x"; -1 when it ends without it.
    int depth() const
    {
        int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int levels = 0;
        for (int next; (next = ::openat(fd, "a", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) >= 0; ++levels) {
            ::close(fd);
            fd = next;
        }
        struct stat info {};
        const bool file = ::fstatat(fd, "x", &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
        ::close(fd);
        return file ? levels : -1;
    }

private:
    std::string m_folder;
};

// A temporary folder in the shared-memory file system where there is one, else in the usual
// place: folders made and removed by the ten thousand cost seconds there, and minutes on a disk
// that discards every freed block.
std::unique_ptr<QTemporaryDir> fastTemporaryDir()
{
    auto dir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/sonnwachttest-kette-XXXXXX"));
    if (!dir->isValid())
        dir = std::make_unique<QTemporaryDir>();
    return dir;
}

// A folder chain in "Ertrag_tmp" 30,000 deep, with descriptors enough allowed for a walk that
// held one per level: finishing a left-over run (what the open does) does not descend it, makes
// no folder for it in "Ertrag", names it once, and succeeds.
TEST(LeftOverYieldReturnTest, ADeepFolderChainStaysUnlookedIntoAndTheOpenGoesOn)
{
    constexpr int kDepth = 30000;
    const auto dir = fastTemporaryDir();
    ASSERT_TRUE(dir->isValid());
    const std::string project = dir->path().toStdString() + "/Projekt/";
    writeFile(project + "Result.zab", kNewTotal);
    writeFile(project + "Ertrag/2005/1_12_2005.yek", "day\r\n");
    fs::create_directory(project + "Ertrag_tmp");
    const FolderChain chain(project + "Ertrag_tmp", kDepth);
    ASSERT_EQ(chain.depth(), kDepth);
    const auto yieldBefore = snapshotOf(project + "Ertrag");
    platform::ScriptedMessageService::Guard messages;
    const OpenFileLimit limit(20000);

    EXPECT_TRUE(YieldFolderSwap(project).finishLeftOver());

    EXPECT_EQ(chain.depth(), kDepth);
    EXPECT_EQ(snapshotOf(project + "Ertrag"), yieldBefore);
    ASSERT_EQ(messages->count(), 1u);
    EXPECT_NE(messages->shown()[0].text.find(project + "Ertrag/a/a: tiefer als ein Jahresordner"), std::string::npos)
        << messages->shown()[0].text;
}

} // namespace
