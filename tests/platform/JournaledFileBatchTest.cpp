// A journaled batch killed at any step leaves, after recover(), either every old or every new
// file, and no temporary.

#include "ForkSafety.h"
#include "KillPoint.h"

#include "platform/AtomicFileBatch.h"
#include "platform/JournalKey.h"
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
using platform::JournalKey;

namespace {

using Files = std::map<std::string, std::string>;

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Through folder links too: a subfolder the user moved elsewhere and linked back.
std::string readBack(const std::string& path)
{
    std::string bytes;
    platform::TextFile::readBytes(path, bytes);
    return bytes;
}

Files filesIn(const std::string& folder)
{
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::follow_directory_symlink)) {
        if (!entry.is_regular_file())
            continue;
        std::string bytes;
        platform::TextFile::readBytes(entry.path().string(), bytes);
        files[entry.path().lexically_relative(folder).string()] = bytes;
    }
    return files;
}

// Three replacements (one new file) and one removal in two folders; with `linked`, folder "a"
// lies on another disk (outside "data") and is linked back, as a user may set a folder up.
class JournaledBatch : public ::testing::Test {
protected:
    void SetUp() override { setUpFolders(false); }

    void setUpFolders(bool linked)
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        if (linked) {
            fs::create_directories(root + "/other/a");
            fs::create_directories(root + "/data");
            fs::create_directory_symlink(root + "/other/a", root + "/data/a");
        } else {
            fs::create_directories(root + "/data/a");
        }
        fs::create_directories(root + "/data/b");
        writeFile(root + "/data/a/1.txt", "old 1");
        writeFile(root + "/data/a/2.txt", "old 2");
        writeFile(root + "/data/b/gone.txt", "old gone");
        oldState = filesIn(root + "/data");
        newState = {{"a/1.txt", "new 1"}, {"a/2.txt", "new 2"}, {"b/3.txt", "new 3"}};
    }

    std::string journal() const { return root + "/data/Batch.journal"; }
    // Our own journals are sealed with the user's key.
    AtomicFileBatch::JournalScope scope() const { return {root + "/data", {}, kKey}; }
    static constexpr const char* kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    bool recover() const
    {
        return AtomicFileBatch::recover(journal(), scope()).outcome == AtomicFileBatch::Recovery::Outcome::Done;
    }

    bool runBatch() const
    {
        AtomicFileBatch batch;
        return batch.setJournal(journal(), scope()) && batch.stage(root + "/data/a/1.txt", "new 1")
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
        ASSERT_TRUE(batch.setJournal(journal(), scope()));
        ASSERT_TRUE(batch.stage(root + "/data/a/1.txt", "new 1"));
        EXPECT_FALSE(batch.stageRemoval(root + "/data/b/gone.txt"));
        EXPECT_TRUE(batch.stageRemoval(root + "/data/b/never-there.txt"));
    }
    EXPECT_EQ(filesIn(root + "/data"), oldState);
}

class KilledJournaledBatch : public JournaledBatch, public ::testing::WithParamInterface<std::tuple<KillPoint, bool>> {
protected:
    void SetUp() override { setUpFolders(std::get<1>(GetParam())); }
};

TEST_P(KilledJournaledBatch, RecoveryEndsInTheOldOrTheNewState)
{
    g_kill = std::get<0>(GetParam());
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
                         ::testing::Combine(::testing::Values(KillPoint{"journal", 0}, KillPoint{"replaced", 1},
                                                              KillPoint{"replaced", 2}, KillPoint{"replaced", 3},
                                                              KillPoint{"done", 0}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return killPointName(::testing::TestParamInfo<KillPoint>(std::get<0>(info.param), info.index))
                                 + (std::get<1>(info.param) ? "ThroughALinkedFolder" : "");
                         });

// A journaled batch names its files plainly and only within its scope, so that recover() finishes
// whatever it staged: "." and doubled slashes are written away, ".." climbs only out of a real
// folder, and a target that lies outside (or that a link at the path leads outside) is refused.
TEST_F(JournaledBatch, OnlyWhatRecoveryWouldFinishIsStaged)
{
    fs::create_directories(root + "/outside");
    writeFile(root + "/outside/victim.txt", "victim");
    fs::create_directory_symlink(root + "/outside", root + "/data/b/l");
    fs::create_symlink(root + "/outside/victim.txt", root + "/data/a/link.txt");
    fs::create_symlink("1.txt", root + "/data/a/inside.txt");
    const struct {
        const char* path; // below root
        bool staged;
    } cases[] = {
        {"/data/./a//1.txt", true},
        {"/data/b/../a/2.txt", true},
        {"/data/a/inside.txt", true},
        {"/data/b/l/victim.txt", true}, // the user's own link
        {"/data/b/l/../victim.txt", false},
        {"/data/../outside/victim.txt", false},
        {"/data/a/link.txt", false},
        {"/data2/x.txt", false},
        {"/data", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = root + c.path;
        {
            AtomicFileBatch batch;
            ASSERT_TRUE(batch.setJournal(journal(), scope()));
            EXPECT_EQ(batch.stage(path, "new"), c.staged);
        }
        AtomicFileBatch removal;
        ASSERT_TRUE(removal.setJournal(journal(), scope()));
        EXPECT_EQ(removal.stageRemoval(path), c.staged);
    }
    // A batch killed once its journal is durable, then recovered: the plain paths it wrote are
    // those recover() finishes.
    g_kill = {"replaced", 1};
    ASSERT_EQ(threadsOfThisProcess(), 1u) << "a forked child could inherit a held lock";
    EXPECT_EXIT(
        {
            AtomicFileBatch::setStepHookForTesting(&killAt);
            AtomicFileBatch batch;
            batch.setJournal(journal(), scope());
            batch.stage(root + "/data/./a//1.txt", "new 1");
            batch.stage(root + "/data/b/../a/2.txt", "new 2");
            batch.stage(root + "/data/b/l/victim.txt", "new victim");
            batch.commit();
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_TRUE(recover());
    EXPECT_EQ(readBack(root + "/data/a/1.txt"), "new 1");
    EXPECT_EQ(readBack(root + "/data/a/2.txt"), "new 2");
    EXPECT_EQ(readBack(root + "/outside/victim.txt"), "new victim");
    EXPECT_TRUE(fs::is_symlink(root + "/data/a/inside.txt"));
    EXPECT_EQ(filesIn(root + "/outside").size(), 1u);
}

// A journal acts through a link that leads out of its folder only when our key sealed it: one that
// came with a received folder (unsealed, or sealed with another key) is set aside untouched, even
// when every path it names is plain and lies below the folder by its text. The seal is the whole
// seal of the whole text under a key there is: no part of it, and no empty one where no key is.
// One that carries the identifier of a key not at hand (none, or another) waits for that key,
// untouched, where it is: it may be the user's own, and nothing else could ever finish it.
TEST_F(JournaledBatch, OnlyASealedJournalActsThroughALinkLeadingOut)
{
    using Outcome = AtomicFileBatch::Recovery::Outcome;
    fs::create_directories(root + "/home");
    writeFile(root + "/home/thesis.odt", "years of work");
    writeFile(root + "/home/.notes.txt.x", "planted");
    writeFile(root + "/home/notes.txt", "mine");
    fs::create_directory_symlink(root + "/home", root + "/data/b/l");
    const std::string body = "D\t" + root + "/data/b/l/thesis.odt\n" + "R\t" + root + "/data/b/l/.notes.txt.x\t" + root
        + "/data/b/l/notes.txt\n";
    const std::string ours = JournalKey::seal(kKey, body);
    const std::string other(64, 'f');
    const std::string id = JournalKey::idOf(kKey);
    const struct {
        const char* what;
        std::string key;      // the recovering user's key
        std::string sealLine; // empty: none
        Outcome outcome;
    } cases[] = {
        {"unsealed", kKey, "", Outcome::Refused},
        {"sealed with another key", kKey, "S\t" + JournalKey::seal(other, body) + "\n", Outcome::Refused},
        {"sealed over other lines", kKey, "S\t" + JournalKey::seal(kKey, "D\t" + root + "/data/b/gone.txt\n") + "\n",
         Outcome::Refused},
        {"half of our seal", kKey, "S\t" + ours.substr(0, 32) + "\n", Outcome::Refused},
        {"half of our seal with our identifier", kKey, "S\t" + ours.substr(0, 32) + "\t" + id + "\n", Outcome::Refused},
        {"an empty seal", kKey, "S\t\n", Outcome::Refused},
        {"an empty seal where no key is", "", "S\t\n", Outcome::Refused},
        {"an empty seal with an identifier where no key is", "", "S\t\t" + id + "\n", Outcome::Refused},
        {"another key's seal under our identifier", kKey, "S\t" + JournalKey::seal(other, body) + "\t" + id + "\n",
         Outcome::Refused},
        {"our seal where no key is", "", "S\t" + ours + "\n", Outcome::KeyMissing},
        {"our seal and identifier where no key is", "", "S\t" + ours + "\t" + id + "\n", Outcome::KeyMissing},
        {"our seal and identifier under another key", other, "S\t" + ours + "\t" + id + "\n", Outcome::KeyMissing},
        {"sealed with our key", kKey, "S\t" + ours + "\n", Outcome::Done},
        {"sealed with our key and identifier", kKey, "S\t" + ours + "\t" + id + "\n", Outcome::Done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = body + c.sealLine + "END\n";
        writeFile(journal(), text);
        const AtomicFileBatch::Recovery recovery = AtomicFileBatch::recover(journal(), {root + "/data", {}, c.key});
        EXPECT_EQ(recovery.outcome, c.outcome);
        const bool carriedOut = c.outcome == Outcome::Done;
        EXPECT_EQ(fs::exists(root + "/home/thesis.odt"), !carriedOut);
        EXPECT_EQ(readBack(root + "/home/notes.txt"), carriedOut ? "planted" : "mine");
        if (c.outcome == Outcome::KeyMissing) {
            EXPECT_EQ(recovery.place, journal());
            EXPECT_EQ(readBack(journal()), text) << "kept where it is";
        } else {
            EXPECT_FALSE(fs::exists(journal()));
        }
        for (const auto& entry : fs::directory_iterator(root + "/data"))
            if (entry.path().filename().string().rfind("Batch.journal", 0) == 0)
                fs::remove(entry.path());
    }
}

// A list of temporaries likewise: a line behind the link removes its temporary only with the seal
// of that line under our key as its third field, and nothing else there counts as one.
TEST_F(JournaledBatch, OnlyASealedPendingLineRemovesThroughALinkLeadingOut)
{
    using Outcome = AtomicFileBatch::Recovery::Outcome;
    fs::create_directories(root + "/home");
    fs::create_directory_symlink(root + "/home", root + "/data/b/l");
    const std::string line = "T\t" + root + "/data/b/l/.thesis.odt.x";
    const std::string ours = JournalKey::seal(kKey, line);
    const std::string id = JournalKey::idOf(kKey);
    const struct {
        const char* what;
        std::string key;
        std::string more; // the line's further fields
        Outcome outcome;
    } cases[] = {
        {"unsealed", kKey, "", Outcome::Refused},
        {"any third field", kKey, "\t0123abcd", Outcome::Refused},
        {"sealed with another key", kKey, "\t" + JournalKey::seal(std::string(64, 'f'), line), Outcome::Refused},
        {"half of our seal", kKey, "\t" + ours.substr(0, 32), Outcome::Refused},
        {"an empty seal where no key is", "", "\t", Outcome::Refused},
        {"our seal where no key is", "", "\t" + ours, Outcome::KeyMissing},
        {"our seal and identifier where no key is", "", "\t" + ours + "\t" + id, Outcome::KeyMissing},
        {"sealed with our key", kKey, "\t" + ours, Outcome::Done},
        {"sealed with our key and identifier", kKey, "\t" + ours + "\t" + id, Outcome::Done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(root + "/home/.thesis.odt.x", "kept");
        writeFile(journal() + ".pending", line + c.more + "\n");
        const AtomicFileBatch::Recovery recovery = AtomicFileBatch::recover(journal(), {root + "/data", {}, c.key});
        EXPECT_EQ(recovery.outcome, c.outcome);
        EXPECT_EQ(fs::exists(root + "/home/.thesis.odt.x"), c.outcome != Outcome::Done);
        EXPECT_EQ(fs::exists(journal() + ".pending"), c.outcome == Outcome::KeyMissing);
        for (const auto& entry : fs::directory_iterator(root + "/data"))
            if (entry.path().filename().string().rfind("Batch.journal", 0) == 0)
                fs::remove(entry.path());
    }
}

// Without a key, a journaled batch stages nothing its recovery would have to refuse: a file behind a
// link leading out is refused before anything is written (ENOKEY, naming the key file), and no
// temporary or list of temporaries stays; files inside are staged and committed as ever.
TEST_F(JournaledBatch, WithoutAKeyNothingIsStagedBehindALinkLeadingOut)
{
    fs::create_directories(root + "/home");
    writeFile(root + "/home/notes.txt", "mine");
    fs::create_directory_symlink(root + "/home", root + "/data/b/l");
    const AtomicFileBatch::JournalScope keyless{root + "/data", {}, "", "/config/Sonnwacht/.journal-key"};
    for (const bool removal : {false, true}) {
        SCOPED_TRACE(removal ? "removal" : "replacement");
        {
            AtomicFileBatch batch;
            ASSERT_TRUE(batch.setJournal(journal(), keyless));
            ASSERT_TRUE(batch.stage(root + "/data/a/1.txt", "new 1"));
            EXPECT_FALSE(removal ? batch.stageRemoval(root + "/data/b/l/notes.txt")
                                 : batch.stage(root + "/data/b/l/notes.txt", "new notes"));
            EXPECT_EQ(batch.lastFailure().error, ENOKEY);
            EXPECT_EQ(batch.lastFailure().path, "/config/Sonnwacht/.journal-key");
        }
        EXPECT_EQ(filesIn(root + "/data"), (Files{{"a/1.txt", "old 1"}, {"a/2.txt", "old 2"}, {"b/gone.txt", "old gone"},
                                                  {"b/l/notes.txt", "mine"}}));
        EXPECT_EQ(filesIn(root + "/home"), (Files{{"notes.txt", "mine"}}));
    }
    AtomicFileBatch inside;
    ASSERT_TRUE(inside.setJournal(journal(), keyless));
    ASSERT_TRUE(inside.stage(root + "/data/a/1.txt", "new 1"));
    ASSERT_TRUE(inside.commit());
    EXPECT_EQ(readBack(root + "/data/a/1.txt"), "new 1");
}
