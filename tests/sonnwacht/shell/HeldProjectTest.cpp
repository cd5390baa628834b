// The project is a folder the program holds: the open opens it once, takes its lock in it and
// acts relative to it from then on. A project on a read-only disk (or in a read-only data folder,
// a backup disk) opens; a second program never takes a project held, not even when the lock
// file's name was replaced meanwhile; the project folder swapped for a link to the project beside
// it while the open works changes nothing there.
#include "ShellFixture.h"

#include "DataTestProject.h"
#include "EventPump.h"
#include "RecordingJobUi.h"

#include "CErtragRecalculation.h"

#include "sonnwacht/shell/ProjectLock.h"

#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/HeldFolder.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void plantFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The lock another program would take on the file at the lock file's name (made where missing).
bool anotherProgramLocksTheFileAt(const std::string& lockFile)
{
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool taken = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        ::close(fd);
    return taken;
}

// Replaces what stands at the lock file's name: removed, or a new file renamed over it.
void replaceLockFileName(const std::string& lockFile, bool removed)
{
    if (removed) {
        ::unlink(lockFile.c_str());
        return;
    }
    const std::string other = lockFile + ".neu";
    const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    ::rename(other.c_str(), lockFile.c_str());
}

struct NameReplaced {
    const char* name;
    bool whileLocking; // between the lock's flock and the look at its name; else while held
    bool removed;      // else a new file renamed over it
};

void PrintTo(const NameReplaced& c, std::ostream* out)
{
    *out << c.name;
}

NameReplaced g_replacing;
std::string g_lockFile;
bool g_replaced = false;

void replaceWhileLocking(const char* step)
{
    if (std::strcmp(step, "locked") != 0 || g_replaced)
        return;
    g_replaced = true;
    replaceLockFileName(g_lockFile, g_replacing.removed);
}

class LockFileName : public DemoShellFixture, public ::testing::WithParamInterface<NameReplaced> {
protected:
    void TearDown() override
    {
        ProjectLock::setStepHookForTesting(nullptr);
        g_replaced = false;
        DemoShellFixture::TearDown();
    }
};

} // namespace

// The lock file's name replaced, removed or renamed over, while it is being locked or while it is
// held: the program that locked it takes the file now at the name, and another program does not
// take the project while the first holds it.
TEST_P(LockFileName, ReplacedAnotherProgramDoesNotTakeTheProject)
{
    const NameReplaced& c = GetParam();
    const std::string folder = dataFolder() + "/Projekte/Demo";
    g_lockFile = folder + "/" + ProjectLock::FileName;
    g_replacing = c;
    ProjectLock::setStepHookForTesting(&replaceWhileLocking);
    ProjectLock first;
    ASSERT_EQ(first.acquire(folder), ProjectLock::Result::Held);
    ProjectLock::setStepHookForTesting(nullptr);
    if (c.whileLocking) {
        ASSERT_TRUE(g_replaced);
        EXPECT_FALSE(anotherProgramLocksTheFileAt(g_lockFile)) << "the file at the name is the one locked";
    } else {
        replaceLockFileName(g_lockFile, c.removed);
    }

    ProjectLock second;
    EXPECT_EQ(second.acquire(folder), ProjectLock::Result::HeldElsewhere);
    first.release();
    EXPECT_EQ(second.acquire(folder), ProjectLock::Result::Held);
}

INSTANTIATE_TEST_SUITE_P(Cases, LockFileName, ::testing::Values(
    NameReplaced{"RemovedWhileLocking", true, true},
    NameReplaced{"RenamedOverWhileLocking", true, false},
    NameReplaced{"RemovedWhileHeld", false, true},
    NameReplaced{"RenamedOverWhileHeld", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// What the child that opens the project on its read-only mount ends with.
enum ReadOnlyEnding : int {
    kOpened = 0,
    kCannotMount = 2,
    kNotOpened = 3,
    kToldAtTheOpen = 4,
    kTakenByAnother = 5,
    kJobDone = 6,
    kJobToldOtherwise = 7,
};

struct ReadOnlyCase {
    const char* name;
    const char* mounted;   // below the data folder; empty: the data folder itself
    bool lockFileThere;    // an earlier open made the lock file
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReadOnlyProject : public DemoShellFixture, public ::testing::WithParamInterface<ReadOnlyCase> {};

// The child's own mount namespace with mounted bound read-only onto itself; false where this
// process may not mount (no CAP_SYS_ADMIN).
bool mountReadOnly(const std::string& mounted)
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount(mounted.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) == 0
        && ::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

} // namespace

// The whole open in a child whose mount namespace has the project folder (or the whole data
// folder) read-only: the project opens without a message, holds its lock (another program does
// not take it), and a job then fails with its own message naming the read-only disk. Nothing on
// the disk changes.
TEST_P(ReadOnlyProject, OpensAndAJobThenFailsWithItsOwnMessage)
{
    const ReadOnlyCase& c = GetParam();
    const std::string mounted = dataFolder() + (*c.mounted ? "/" + std::string(c.mounted) : std::string());
    const std::string folder = dataFolder() + "/Projekte/Demo";
    if (FreshChild::isChild()) {
        if (!mountReadOnly(mounted))
            std::_Exit(kCannotMount);
        openThroughDialog(m_demoPath);
        for (const std::string& text : messages())
            std::fprintf(stderr, "message: %s\n", text.c_str());
        if (!m_app->ProjectOpen)
            std::_Exit(kNotOpened);
        if (!messages().empty() || windowTitle() != "Demo.xmk - Sonnwacht")
            std::_Exit(kToldAtTheOpen);
        if (ProjectLock().acquire(folder) != ProjectLock::Result::HeldElsewhere)
            std::_Exit(kTakenByAnother);
        RecordingJobUi ui;
        if (CErtragRecalculation::Recalculate(true, ui) != -1)
            std::_Exit(kJobDone);
        for (const std::string& text : messages())
            std::fprintf(stderr, "job's message: %s\n", text.c_str());
        const bool told = messages().size() == 1
            && messages()[0].find("Grund: Der Datenträger ist nur lesbar eingebunden.") != std::string::npos;
        std::_Exit(told ? kOpened : kJobToldOtherwise);
    }
    fs::remove(folder + "/" + ProjectLock::FileName);
    if (c.lockFileThere) {
        openThroughDialog(m_demoPath);
        ASSERT_TRUE(m_app->ProjectOpen);
        m_app->CloseProject();
        ASSERT_TRUE(fs::exists(folder + "/" + ProjectLock::FileName));
    }
    const auto before = DataTestProject::snapshotOf(dataFolder());

    const FreshChild::Ending child = runFreshChild();

    ASSERT_TRUE(child.ended && WIFEXITED(child.status)) << child.describe();
    if (WEXITSTATUS(child.status) == kCannotMount)
        GTEST_SKIP() << "no read-only mount can be made here";
    EXPECT_EQ(WEXITSTATUS(child.status), kOpened) << child.describe();
    EXPECT_TRUE(DataTestProject::snapshotOf(dataFolder()) == before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyProject, ::testing::Values(
    ReadOnlyCase{"TheProjectFolderWithoutALockFile", "Projekte/Demo", false},
    ReadOnlyCase{"TheDataFolderWithoutALockFile", "", false},
    ReadOnlyCase{"TheDataFolderWithTheLockFileOfAnEarlierOpen", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

std::string g_project;
std::string g_link;
bool g_exchanged = false;

// Once the open has opened and locked the project folder, it is swapped for a link to the project
// beside it.
void swapTheProjectFolder(const char* step)
{
    if (std::strcmp(step, "locked") == 0 && !g_exchanged)
        g_exchanged = ::renameat2(AT_FDCWD, g_project.c_str(), AT_FDCWD, g_link.c_str(), RENAME_EXCHANGE) == 0;
}

class SwappedProjectFolder : public DemoShellFixture {
protected:
    void TearDown() override
    {
        ProjectLock::setStepHookForTesting(nullptr);
        g_exchanged = false;
        DemoShellFixture::TearDown();
    }
};

} // namespace

// The open's recovery of an interrupted change removes and replaces files of the project; with
// "Projekte/Demo" swapped for a link to the project beside it right after the open took the folder,
// it does so in the folder it took, and the sibling's files of the same names stay as they are.
TEST_F(SwappedProjectFolder, DuringTheOpensRecoveryNothingOfTheSiblingChanges)
{
    const std::string projects = dataFolder() + "/Projekte/";
    const std::string demo = projects + "Demo";
    const std::string sibling = projects + "Nachbar";
    const std::string year = "/Ertrag/2005/";
    for (const std::string& project : {demo, sibling}) {
        plantFile(project + year + "1_12_2005.yek", "day 1 of " + project + "\r\n");
        plantFile(project + year + "2_12_2005.yek", "day 2 of " + project + "\r\n");
        plantFile(project + year + ".2_12_2005.yek.batch-1-1", "new day 2 of " + project + "\r\n");
    }
    plantFile(demo + "/Batch.journal", "D\t" + demo + year + "1_12_2005.yek\nR\t" + demo + year
                                           + ".2_12_2005.yek.batch-1-1\t" + demo + year + "2_12_2005.yek\nEND\n");
    fs::create_directory_symlink("Nachbar", projects + "Demo.verweis");
    g_project = demo;
    g_link = projects + "Demo.verweis";
    const auto siblingBefore = DataTestProject::snapshotOf(sibling);
    ProjectLock::setStepHookForTesting(&swapTheProjectFolder);

    openThroughDialog(m_demoPath);

    ASSERT_TRUE(g_exchanged);
    ASSERT_TRUE(fs::is_symlink(demo));
    EXPECT_TRUE(DataTestProject::snapshotOf(sibling) == siblingBefore);
    // Finished in the folder the open took, now at the link's name.
    const std::string taken = projects + "Demo.verweis";
    EXPECT_FALSE(fs::exists(taken + year + "1_12_2005.yek"));
    EXPECT_EQ(DataTestProject::readFile(taken + year + "2_12_2005.yek"), "new day 2 of " + demo + "\r\n");
    EXPECT_FALSE(fs::exists(taken + "/Batch.journal"));
    EXPECT_TRUE(m_app->ProjectOpen);
    EXPECT_EQ(messages(), std::vector<std::string>{});
}
