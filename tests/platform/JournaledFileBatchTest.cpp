// A journaled batch killed at any step leaves, after recover(), either every old or every new
// file, and no temporary.

#include "ForkSafety.h"
#include "KillPoint.h"

#include "platform/AtomicFileBatch.h"
#include "platform/TextFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using platform::AtomicFileBatch;

namespace {

using Files = std::map<std::string, std::string>;

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

Files filesIn(const std::string& folder)
{
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::string bytes;
        platform::TextFile::readBytes(entry.path().string(), bytes);
        files[fs::relative(entry.path(), folder).string()] = bytes;
    }
    return files;
}

// Three replacements (one new file) and one removal in two folders.
class JournaledBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        fs::create_directories(root + "/data/a");
        fs::create_directories(root + "/data/b");
        writeFile(root + "/data/a/1.txt", "old 1");
        writeFile(root + "/data/a/2.txt", "old 2");
        writeFile(root + "/data/b/gone.txt", "old gone");
        oldState = filesIn(root + "/data");
        newState = {{"a/1.txt", "new 1"}, {"a/2.txt", "new 2"}, {"b/3.txt", "new 3"}};
    }

    std::string journal() const { return root + "/data/Batch.journal"; }
    bool recover() const
    {
        return AtomicFileBatch::recover(journal(), {root + "/data", {}}).outcome
            == AtomicFileBatch::Recovery::Outcome::Done;
    }

    bool runBatch() const
    {
        AtomicFileBatch batch;
        return batch.setJournal(journal()) && batch.stage(root + "/data/a/1.txt", "new 1")
            && batch.stage(root + "/data/a/2.txt", "new 2") && batch.stage(root + "/data/b/3.txt", "new 3")
            && batch.stageRemoval(root + "/data/b/gone.txt") && batch.commit();
    }

    QTemporaryDir dir;
    std::string root;
    Files oldState;
    Files newState;
};

} // namespace

TEST_F(JournaledBatch, CommitReplacesRemovesAndLeavesNoJournal)
{
    ASSERT_TRUE(runBatch());
    EXPECT_EQ(filesIn(root + "/data"), newState);
    EXPECT_TRUE(recover());
    EXPECT_EQ(filesIn(root + "/data"), newState);
}

TEST_F(JournaledBatch, ARemovalOfAReadOnlyFileIsRefusedAndDiscardingLeavesNothing)
{
    fs::permissions(root + "/data/b/gone.txt", fs::perms::owner_read | fs::perms::group_read);
    {
        AtomicFileBatch batch;
        ASSERT_TRUE(batch.setJournal(journal()));
        ASSERT_TRUE(batch.stage(root + "/data/a/1.txt", "new 1"));
        EXPECT_FALSE(batch.stageRemoval(root + "/data/b/gone.txt"));
        EXPECT_TRUE(batch.stageRemoval(root + "/data/b/never-there.txt"));
    }
    EXPECT_EQ(filesIn(root + "/data"), oldState);
}

class KilledJournaledBatch : public JournaledBatch, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(KilledJournaledBatch, RecoveryEndsInTheOldOrTheNewState)
{
    g_kill = GetParam();
    ASSERT_EQ(threadsOfThisProcess(), 1u) << "a forked child could inherit a held lock";
    EXPECT_EXIT(
        {
            AtomicFileBatch::setStepHookForTesting(&killAt);
            runBatch();
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_TRUE(recover());
    const Files after = filesIn(root + "/data");
    // Before the journal is durable nothing has happened; from then on the batch completes.
    EXPECT_EQ(after, std::strcmp(g_kill.step, "journal") == 0 ? oldState : newState);
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledJournaledBatch,
                         ::testing::Values(KillPoint{"journal", 0}, KillPoint{"replaced", 1},
                                           KillPoint{"replaced", 2}, KillPoint{"replaced", 3},
                                           KillPoint{"done", 0}),
                         killPointName);
