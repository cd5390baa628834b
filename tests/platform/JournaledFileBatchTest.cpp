// A journaled batch killed at any step leaves, after recover(), either every old or every new
// file, and no temporary.

#include "ForkSafety.h"
#include "KillPoint.h"

#include "platform/AtomicFileBatch.h"
#include "platform/HeldFolder.h"
#include "platform/JournalKey.h"
#include "platform/TextFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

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

    // The batch (runBatch unless another is given) run in a child that is killed at the step.
    void killBatchAt(KillPoint point, const std::function<void()>& batch = {}) const
    {
        g_kill = point;
        ASSERT_EQ(threadsOfThisProcess(), 1u) << "a forked child could inherit a held lock";
        EXPECT_EXIT(
            {
                AtomicFileBatch::setStepHookForTesting(&killAt);
                if (batch)
                    batch();
                else
                    runBatch();
                std::_Exit(0);
            },
            ::testing::KilledBySignal(SIGKILL), "");
    }

    // The files as before the batch, for the next case.
    void restoreOldState() const
    {
        for (const auto& [name, bytes] : oldState)
            writeFile(root + "/data/" + name, bytes);
        fs::remove(root + "/data/b/3.txt");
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

// A journaled batch that staged nothing commits nothing and leaves no journal; beside a journal
// that waits it stages nothing either.
TEST_F(JournaledBatch, ABatchThatStagedNothingCommitsNothing)
{
    {
        AtomicFileBatch batch;
        ASSERT_TRUE(batch.setJournal(journal(), scope()));
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(filesIn(root + "/data"), oldState);
    writeFile(journal(), "END\n");
    AtomicFileBatch beside;
    ASSERT_TRUE(beside.setJournal(journal(), scope()));
    EXPECT_FALSE(beside.commit());
    EXPECT_EQ(beside.lastFailure().error, EEXIST);
    EXPECT_EQ(readBack(journal()), "END\n");
}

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
    killBatchAt(std::get<0>(GetParam()));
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
    killBatchAt({"replaced", 1}, [this] {
        AtomicFileBatch batch;
        batch.setJournal(journal(), scope());
        batch.stage(root + "/data/./a//1.txt", "new 1");
        batch.stage(root + "/data/b/../a/2.txt", "new 2");
        batch.stage(root + "/data/b/l/victim.txt", "new victim");
        batch.commit();
    });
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
// untouched, where it is: it may be the user's own, and nothing else could ever finish it. Under
// our seal, a removal there also needs the place its folder lay at when the journal was written.
TEST_F(JournaledBatch, OnlyASealedJournalActsThroughALinkLeadingOut)
{
    using Outcome = AtomicFileBatch::Recovery::Outcome;
    fs::create_directories(root + "/home");
    writeFile(root + "/home/thesis.odt", "years of work");
    writeFile(root + "/home/.notes.txt.x", "planted");
    writeFile(root + "/home/notes.txt", "mine");
    fs::create_directory_symlink(root + "/home", root + "/data/b/l");
    const std::string lines = "D\t" + root + "/data/b/l/thesis.odt\n" + "R\t" + root + "/data/b/l/.notes.txt.x\t" + root
        + "/data/b/l/notes.txt\n";
    const std::string body = lines + "P\t" + root + "/data/b/l\t" + fs::canonical(root + "/home").string() + "\n";
    const std::string ours = JournalKey::seal(kKey, body);
    const std::string other(64, 'f');
    const std::string id = JournalKey::idOf(kKey);
    const std::string withoutPlace = lines;
    const std::string placeElsewhere = lines + "P\t" + root + "/data/b/l\t" + fs::canonical(root + "/data/a").string() + "\n";
    const struct {
        const char* what;
        std::string key;      // the recovering user's key
        std::string sealLine; // empty: none
        Outcome outcome;
        std::string text = {}; // the journal's lines when other than body's
    } cases[] = {
        {"sealed with our key, without the place (an earlier version's)", kKey,
         "S\t" + JournalKey::seal(kKey, withoutPlace) + "\t" + id + "\n", Outcome::Refused, withoutPlace},
        {"sealed with our key, its place elsewhere", kKey, "S\t" + JournalKey::seal(kKey, placeElsewhere) + "\t" + id + "\n",
         Outcome::Refused, placeElsewhere},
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
        const std::string text = (c.text.empty() ? body : c.text) + c.sealLine + "END\n";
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
// of that line under our key as its third field, and only where the list names, under the same
// seal, the place the link led to. Without that place (an earlier version's list, or one written
// while the folder lay inside) or with the link now leading elsewhere, nothing there counts as one.
TEST_F(JournaledBatch, OnlyASealedPendingLineRemovesThroughALinkLeadingOut)
{
    using Outcome = AtomicFileBatch::Recovery::Outcome;
    fs::create_directories(root + "/home");
    fs::create_directories(root + "/victim");
    fs::create_directory_symlink(root + "/home", root + "/data/b/l");
    const std::string line = "T\t" + root + "/data/b/l/.thesis.odt.x";
    const std::string ours = JournalKey::seal(kKey, line);
    const std::string id = JournalKey::idOf(kKey);
    const auto placeLine = [&](const std::string& place, const std::string& key) {
        const std::string text = "P\t" + root + "/data/b/l\t" + fs::canonical(root + place).string();
        return text + "\t" + JournalKey::seal(key, text) + "\t" + JournalKey::idOf(key) + "\n";
    };
    const std::string home = placeLine("/home", kKey);
    const struct {
        const char* what;
        std::string key;
        std::string place; // the line naming the folder's place, before the temporary's
        std::string more;  // the temporary line's further fields
        Outcome outcome;
        const char* linkTo = "/home"; // where the link leads at the recovery
    } cases[] = {
        {"unsealed", kKey, "", "", Outcome::Refused},
        {"any third field", kKey, home, "\t0123abcd", Outcome::Refused},
        {"sealed with another key", kKey, home, std::string("\t").append(JournalKey::seal(std::string(64, 'f'), line)), Outcome::Refused},
        {"half of our seal", kKey, home, std::string("\t").append(ours, 0, 32), Outcome::Refused},
        {"an empty seal where no key is", "", home, "\t", Outcome::Refused},
        {"our seal where no key is", "", home, "\t" + ours, Outcome::KeyMissing},
        {"our seal and identifier where no key is", "", home, "\t" + ours + "\t" + id, Outcome::KeyMissing},
        {"sealed with our key", kKey, home, "\t" + ours, Outcome::Done},
        {"sealed with our key and identifier", kKey, home, "\t" + ours + "\t" + id, Outcome::Done},
        {"sealed, without the place (an earlier version's)", kKey, "", "\t" + ours + "\t" + id, Outcome::Refused},
        {"sealed, its place under another key's identifier", kKey, placeLine("/home", std::string(64, 'f')),
         "\t" + ours + "\t" + id, Outcome::KeyMissing},
        {"sealed, its place unsealed", kKey, "P\t" + root + "/data/b/l\t" + fs::canonical(root + "/home").string() + "\n",
         "\t" + ours + "\t" + id, Outcome::Refused},
        // Sent back with the link now leading to another folder that holds a file of that name.
        {"sealed with its place, the link now leading elsewhere", kKey, home, "\t" + ours + "\t" + id, Outcome::Refused,
         "/victim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(root + "/data/b/l");
        fs::create_directory_symlink(root + c.linkTo, root + "/data/b/l");
        writeFile(root + "/home/.thesis.odt.x", "kept");
        writeFile(root + "/victim/.thesis.odt.x", "victim's");
        writeFile(journal() + ".pending", c.place + line + c.more + "\n");
        const AtomicFileBatch::Recovery recovery = AtomicFileBatch::recover(journal(), {root + "/data", {}, c.key});
        EXPECT_EQ(recovery.outcome, c.outcome);
        EXPECT_EQ(fs::exists(root + "/home/.thesis.odt.x"), c.outcome != Outcome::Done);
        EXPECT_EQ(readBack(root + "/victim/.thesis.odt.x"), "victim's");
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

namespace {

// Every entry below a folder whose name marks a batch's temporary or journal.
std::vector<std::string> leftoversIn(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".batch-") != std::string::npos || name.rfind("Batch.journal", 0) == 0)
            found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

// A journal that stands belongs to a batch still to be finished: another batch stages nothing
// beside it (EEXIST, naming the journal) and never renames its own journal over it, also when the
// journal appears between staging and commit. What stood is left as it was, and nothing of the
// refused batch stays.
TEST_F(JournaledBatch, AJournalThatStandsIsNeverReplaced)
{
    writeFile(root + "/data/a/.1.txt.batch-1-1", "waiting 1");
    const std::string waiting = "R\t" + root + "/data/a/.1.txt.batch-1-1\t" + root + "/data/a/1.txt\nEND\n";
    const struct {
        const char* what;
        const char* file; // what stands, beside the journal's path
        bool beforeStaging;
    } cases[] = {
        {"a journal", "Batch.journal", true},
        {"a list of temporaries", "Batch.journal.pending", true},
        {"a journal that appears before the commit", "Batch.journal", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string standing = root + "/data/" + c.file;
        const std::string text = std::string(c.file) == "Batch.journal" ? waiting : "T\t" + root + "/data/a/.1.txt.batch-1-1\n";
        if (c.beforeStaging)
            writeFile(standing, text);
        const Files before = filesIn(root + "/data");
        {
            AtomicFileBatch batch;
            ASSERT_TRUE(batch.setJournal(journal(), scope()));
            const bool staged = batch.stage(root + "/data/a/2.txt", "new 2") && batch.stageRemoval(root + "/data/b/gone.txt");
            EXPECT_EQ(staged, !c.beforeStaging);
            if (!c.beforeStaging)
                writeFile(standing, text);
            EXPECT_FALSE(staged && batch.commit());
            EXPECT_EQ(batch.lastFailure().error, EEXIST);
            EXPECT_EQ(batch.lastFailure().path, journal());
        }
        Files expected = before;
        expected[c.file] = text;
        EXPECT_EQ(filesIn(root + "/data"), expected);
        std::vector<std::string> left{root + "/data/a/.1.txt.batch-1-1", standing};
        std::sort(left.begin(), left.end());
        EXPECT_EQ(leftoversIn(root + "/data"), left);
        fs::remove(standing);
    }
}

// After one failed rename or folder sync the commit rolls the batch forward at once; when that
// completes it, the commit succeeds. A step that keeps failing leaves the journal, the commit names
// the first failure with its own cause (the journal's folder that could not be synced is no
// "file not there"), and once the fault is gone the recovery ends as an uninterrupted batch.
TEST_F(JournaledBatch, ASingleFailedStepIsRolledForwardAndOnlyAPersistingOneFails)
{
    using Fault = AtomicFileBatch::WriteFault;
    const struct {
        const char* what;
        Fault::Operation operation;
        const char* below; // below root; empty: by count
        int nth;
        int error;
        bool committed;
        const char* failing; // below root, when not committed
    } cases[] = {
        {"the second rename once", Fault::Operation::Rename, "", 2, EROFS, true, ""},
        {"the journal's folder sync once", Fault::Operation::SyncFolder, "", 1, EIO, true, ""},
        {"a target folder's sync once", Fault::Operation::SyncFolder, "", 2, EIO, true, ""},
        {"every rename in a", Fault::Operation::Rename, "/data/a", 0, EROFS, false, "/data/a/1.txt"},
        {"every folder sync", Fault::Operation::SyncFolder, "/data", 0, EIO, false, "/data/Batch.journal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fault fault;
        fault.operation = c.operation;
        fault.path = *c.below ? root + c.below : std::string();
        fault.nth = c.nth;
        fault.error = c.error;
        AtomicFileBatch::setWriteFaultForTesting(fault);
        AtomicFileBatch batch;
        const bool committed = batch.setJournal(journal(), scope()) && batch.stage(root + "/data/a/1.txt", "new 1")
            && batch.stage(root + "/data/a/2.txt", "new 2") && batch.stage(root + "/data/b/3.txt", "new 3")
            && batch.stageRemoval(root + "/data/b/gone.txt") && batch.commit();
        AtomicFileBatch::setWriteFaultForTesting({});
        EXPECT_EQ(committed, c.committed);
        if (c.committed) {
            EXPECT_EQ(filesIn(root + "/data"), newState);
            EXPECT_TRUE(leftoversIn(root + "/data").empty());
        } else {
            EXPECT_EQ(batch.lastFailure().error, c.error);
            EXPECT_EQ(batch.lastFailure().path, root + c.failing);
            EXPECT_TRUE(fs::exists(journal()));
        }
        EXPECT_TRUE(recover());
        EXPECT_EQ(filesIn(root + "/data"), newState);
        EXPECT_TRUE(leftoversIn(root + "/data").empty());
        restoreOldState();
    }
}

namespace {

std::string g_swapped;
std::string g_swappedWith;

// Between the recovery's check and its act, the folder is swapped for a link standing beside it.
void swapAtTheCheck(const char* step, int)
{
    if (std::strcmp(step, "checked") == 0)
        ::renameat2(AT_FDCWD, g_swapped.c_str(), AT_FDCWD, g_swappedWith.c_str(), RENAME_EXCHANGE);
}

} // namespace

// The recovery acts through the folders it checked: "Ertrag" swapped for a link to a folder outside
// between the check and the act (as another user of a shared folder could) changes nothing
// outside; the journal is carried out in the folder that was checked.
TEST_F(JournaledBatch, AFolderSwappedForALinkAfterTheCheckLeadsNowhere)
{
    const std::string ertrag = root + "/data/Ertrag";
    fs::create_directories(ertrag);
    fs::create_directories(root + "/outside");
    for (const std::string& folder : {ertrag, root + "/outside"}) {
        writeFile(folder + "/a.txt", "a in " + folder);
        writeFile(folder + "/x.txt", "x in " + folder);
        writeFile(folder + "/y.txt", "y in " + folder);
        writeFile(folder + "/.y.txt.batch-1-1", "new y in " + folder);
    }
    fs::create_directory_symlink(root + "/outside", root + "/data/swap");
    const Files outside = filesIn(root + "/outside");
    writeFile(journal(), "D\t" + ertrag + "/a.txt\nD\t" + ertrag + "/x.txt\nR\t" + ertrag + "/.y.txt.batch-1-1\t" + ertrag
                             + "/y.txt\nEND\n");
    g_swapped = ertrag;
    g_swappedWith = root + "/data/swap";
    AtomicFileBatch::setStepHookForTesting(&swapAtTheCheck);
    const bool recovered = recover();
    AtomicFileBatch::setStepHookForTesting(nullptr);
    EXPECT_TRUE(recovered);
    ASSERT_TRUE(fs::is_symlink(ertrag)) << "the swap took place";
    EXPECT_EQ(filesIn(root + "/outside"), outside);
    EXPECT_EQ(filesIn(root + "/data/swap"), (Files{{"y.txt", "new y in " + ertrag}}));
    EXPECT_FALSE(fs::exists(journal()));
}

// Our own journal, sealed, through a folder that led out when it was written (the user's linked
// "a") or lay inside then: sent back with "a" now a link to another folder outside, it does nothing
// there, and is set aside. A line behind a link acts only where the journal bound its folder, a
// replacement as much as a removal.
TEST_F(JournaledBatch, AJournalSentBackWithItsLinkLeadingElsewhereDoesNothing)
{
    const struct {
        const char* what;
        bool linkedWhenWritten;
        bool withRemoval;
    } cases[] = {
        {"linked when written", true, true},
        {"a real folder when written", false, true},
        {"a real folder when written, replacements only", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* folder : {"/data", "/other", "/victim"})
            fs::remove_all(root + folder);
        setUpFolders(c.linkedWhenWritten);
        fs::create_directories(root + "/victim");
        writeFile(root + "/victim/1.txt", "victim 1");
        writeFile(root + "/victim/2.txt", "victim 2");
        killBatchAt({"replaced", 1}, [this, &c] {
            AtomicFileBatch batch;
            batch.setJournal(journal(), scope());
            batch.stage(root + "/data/a/1.txt", "new 1");
            if (c.withRemoval)
                batch.stageRemoval(root + "/data/a/2.txt");
            else
                batch.stage(root + "/data/a/2.txt", "new 2");
            batch.commit();
        });
        const std::string written = readBack(journal());
        ASSERT_EQ(written.find("\nP\t" + root + "/data/a\t") != std::string::npos, c.linkedWhenWritten) << written;
        fs::rename(root + "/data/a", root + "/data/a-before");
        fs::create_directory_symlink(root + "/victim", root + "/data/a");
        // A temporary of the journal's name waits there too.
        for (const auto& entry : fs::directory_iterator(root + "/data/a-before"))
            if (entry.path().filename().string().find(".batch-") != std::string::npos)
                fs::copy_file(entry.path(), root + "/victim/" + entry.path().filename().string());
        const Files victim = filesIn(root + "/victim");

        const AtomicFileBatch::Recovery recovery = AtomicFileBatch::recover(journal(), scope());
        EXPECT_EQ(recovery.outcome, AtomicFileBatch::Recovery::Outcome::Refused);
        EXPECT_EQ(filesIn(root + "/victim"), victim);
        EXPECT_EQ(readBack(journal() + ".rejected"), written);
    }
}

// A journal whose lines all lie inside its folder acts without any seal: sealed with a key that is
// lost or replaced since, it is finished, never kept waiting for that key.
TEST_F(JournaledBatch, AJournalWhollyInsideIsFinishedWithoutItsKey)
{
    for (const std::string& key : {std::string(), std::string(64, 'e')}) {
        SCOPED_TRACE(key.empty() ? "no key" : "another key");
        killBatchAt({"replaced", 1});
        ASSERT_NE(readBack(journal()).find("\nS\t"), std::string::npos) << "sealed";
        const AtomicFileBatch::Recovery recovery = AtomicFileBatch::recover(journal(), {root + "/data", {}, key});
        EXPECT_EQ(recovery.outcome, AtomicFileBatch::Recovery::Outcome::Done);
        EXPECT_EQ(filesIn(root + "/data"), newState);
        EXPECT_TRUE(leftoversIn(root + "/data").empty());
        restoreOldState();
    }
}

// The list of temporaries of a batch killed before its journal was durable names, beside each seal,
// its key's identifier: behind the user's linked folder, a key replaced or lost since keeps it
// waiting, untouched, and the key back removes the temporaries.
class KilledBeforeItsJournal : public JournaledBatch {
protected:
    void SetUp() override { setUpFolders(true); }
};

TEST_F(KilledBeforeItsJournal, ItsTemporariesBehindALinkWaitForTheirKey)
{
    killBatchAt({"journal", 0});
    const std::string pending = readBack(journal() + ".pending");
    const std::vector<std::string> temporaries = leftoversIn(root + "/other");
    ASSERT_EQ(temporaries.size(), 2u) << pending;
    for (const std::string& key : {std::string(64, 'e'), std::string()}) {
        SCOPED_TRACE(key.empty() ? "no key" : "another key");
        const AtomicFileBatch::Recovery recovery = AtomicFileBatch::recover(journal(), {root + "/data", {}, key});
        EXPECT_EQ(recovery.outcome, AtomicFileBatch::Recovery::Outcome::KeyMissing);
        EXPECT_EQ(readBack(journal() + ".pending"), pending);
        EXPECT_EQ(leftoversIn(root + "/other"), temporaries);
    }
    EXPECT_TRUE(recover());
    EXPECT_EQ(filesIn(root + "/data"), oldState);
    EXPECT_TRUE(leftoversIn(root).empty());
}

// On a disk that cannot be written (mounted read-only), a journal that is not there is nothing to
// finish: finding that out writes nothing, and the batch after it fails at its own first write with
// the disk's cause. A list of temporaries that stands there cannot be finished, and stays.
TEST_F(JournaledBatch, NothingToFinishOnAReadOnlyDiskIsNoFailure)
{
    using Outcome = AtomicFileBatch::Recovery::Outcome;
    AtomicFileBatch::WriteFault readOnly;
    readOnly.operation = AtomicFileBatch::WriteFault::Operation::ReadOnlyDisk;
    readOnly.path = root + "/data";
    readOnly.error = EROFS;
    AtomicFileBatch::setWriteFaultForTesting(readOnly);
    EXPECT_EQ(AtomicFileBatch::recover(journal(), scope()).outcome, Outcome::Done);
    AtomicFileBatch batch;
    ASSERT_TRUE(batch.setJournal(journal(), scope()));
    EXPECT_FALSE(batch.stage(root + "/data/a/1.txt", "new 1"));
    EXPECT_EQ(batch.lastFailure().error, EROFS);

    writeFile(root + "/data/a/.1.txt.batch-1-1", "half");
    writeFile(journal() + ".pending", "T\t" + root + "/data/a/.1.txt.batch-1-1\n");
    const AtomicFileBatch::Recovery recovery = AtomicFileBatch::recover(journal(), scope());
    AtomicFileBatch::setWriteFaultForTesting({});
    EXPECT_EQ(recovery.outcome, Outcome::Failed);
    EXPECT_EQ(recovery.place, root + "/data/a");
    EXPECT_TRUE(fs::exists(root + "/data/a/.1.txt.batch-1-1"));
    EXPECT_TRUE(fs::exists(journal() + ".pending"));
}

// The same on a real read-only mount, where the kernel refuses the unlink of a name that is not
// there with EROFS: skipped only where this process may not mount (no CAP_SYS_ADMIN, no mount
// namespace of its own).
TEST_F(JournaledBatch, NothingToFinishOnAReadOnlyMountIsNoFailure)
{
    enum : int { kDone = 0, kRecoveryFailed = 1, kCannotMount = 2, kStaged = 3, kOtherCause = 4 };
    const std::string data = root + "/data";
    ASSERT_EQ(threadsOfThisProcess(), 1u) << "a forked child could inherit a held lock";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr) != 0
            || ::mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            std::_Exit(kCannotMount);
        if (AtomicFileBatch::recover(journal(), scope()).outcome != AtomicFileBatch::Recovery::Outcome::Done)
            std::_Exit(kRecoveryFailed);
        AtomicFileBatch batch;
        batch.setJournal(journal(), scope());
        if (batch.stage(data + "/a/1.txt", "new 1"))
            std::_Exit(kStaged);
        std::_Exit(batch.lastFailure().error == EROFS ? kDone : kOtherCause);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == kCannotMount)
        GTEST_SKIP() << "no read-only mount can be made here";
    EXPECT_EQ(WEXITSTATUS(status), kDone);
    EXPECT_EQ(filesIn(data), oldState);
}

namespace {

// The two names exchanged in one step, as someone who can write the folder may do it.
bool exchange(const std::string& a, const std::string& b)
{
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

} // namespace

// A batch in a folder its owner holds opens every folder below it from there, one name at a time
// and without following a link but the one its owner followed when it took the folder: a missing
// folder is made, a link at a folder or at the file's own name is refused naming it, and a folder
// swapped for a link between the stage and the commit leads nowhere. Outside, nothing changes.
TEST_F(JournaledBatch, AHeldFolderIsWrittenOnlyThroughTheFoldersOpenedFromIt)
{
    const std::string data = root + "/data";
    fs::create_directories(root + "/outside/a");
    writeFile(root + "/outside/1.txt", "outside 1");
    writeFile(root + "/outside/a/1.txt", "outside a 1");
    fs::create_directory_symlink(root + "/outside", data + "/l");
    fs::create_symlink(root + "/outside/1.txt", data + "/b/1.txt");
    const Files outside = filesIn(root + "/outside");
    AtomicFileBatch::JournalScope held = scope();
    held.held = platform::HeldFolder::open(data);
    ASSERT_TRUE(held.held->isOpen());

    {
        SCOPED_TRACE("a missing folder is made");
        AtomicFileBatch batch;
        ASSERT_TRUE(batch.setJournal(journal(), held));
        EXPECT_TRUE(batch.stage(data + "/c/d/1.txt", "new c") && batch.commit());
        EXPECT_EQ(readBack(data + "/c/d/1.txt"), "new c");
    }
    for (const auto& [path, refused] : {std::pair{data + "/l/2.txt", data + "/l"}, {data + "/b/1.txt", data + "/b/1.txt"}}) {
        SCOPED_TRACE(path);
        AtomicFileBatch batch;
        ASSERT_TRUE(batch.setJournal(journal(), held));
        EXPECT_FALSE(batch.stage(path, "new"));
        EXPECT_EQ(batch.lastFailure().error, ELOOP);
        EXPECT_EQ(batch.lastFailure().path, refused);
    }
    {
        SCOPED_TRACE("a folder swapped for a link after the stage");
        AtomicFileBatch batch;
        ASSERT_TRUE(batch.setJournal(journal(), held));
        ASSERT_TRUE(batch.stage(data + "/a/1.txt", "new 1"));
        fs::create_directory_symlink(root + "/outside/a", data + "/a.verweis");
        ASSERT_TRUE(exchange(data + "/a", data + "/a.verweis"));
        EXPECT_TRUE(batch.commit());
        EXPECT_EQ(readBack(data + "/a.verweis/1.txt"), "new 1");
    }
    EXPECT_EQ(filesIn(root + "/outside"), outside);
    EXPECT_TRUE(leftoversIn(data).empty());
}

// The user's own link (a folder moved to another disk and linked back), followed once when the
// owner took the folder, leads there for every later batch, also once it is made to lead elsewhere;
// the journal binds that place.
TEST_F(KilledBeforeItsJournal, TheFolderALinkLedToWhenTheFolderWasTakenIsWhereBatchesWrite)
{
    const std::string data = root + "/data";
    AtomicFileBatch::JournalScope held = scope();
    held.held = platform::HeldFolder::open(data, {"a"});
    ASSERT_NE(held.held->followed("a"), nullptr);
    fs::create_directories(root + "/victim");
    writeFile(root + "/victim/1.txt", "victim 1");
    fs::remove(data + "/a");
    fs::create_directory_symlink(root + "/victim", data + "/a");
    const Files victim = filesIn(root + "/victim");

    AtomicFileBatch batch;
    ASSERT_TRUE(batch.setJournal(journal(), held));
    ASSERT_TRUE(batch.stage(data + "/a/1.txt", "new 1") && batch.commit());

    EXPECT_EQ(readBack(root + "/other/a/1.txt"), "new 1");
    EXPECT_EQ(filesIn(root + "/victim"), victim);
}

// A batch killed before its journal was durable, behind the user's link: its list of temporaries
// binds, under its seal, where the link led. Sent back with the link now leading to another folder
// holding files of the temporaries' names, the list does nothing there and is set aside.
TEST_F(KilledBeforeItsJournal, ItsListSentBackThroughANewLinkDoesNothingThere)
{
    killBatchAt({"journal", 0});
    const std::string pending = readBack(journal() + ".pending");
    ASSERT_EQ(pending.rfind("P\t" + root + "/data/a\t" + fs::canonical(root + "/other/a").string() + "\t", 0), 0u)
        << pending;
    fs::create_directories(root + "/victim");
    for (const std::string& temporary : leftoversIn(root + "/other"))
        fs::copy_file(temporary, root + "/victim/" + fs::path(temporary).filename().string());
    fs::remove(root + "/data/a");
    fs::create_directory_symlink(root + "/victim", root + "/data/a");
    const Files victim = filesIn(root + "/victim");

    EXPECT_EQ(AtomicFileBatch::recover(journal(), scope()).outcome, AtomicFileBatch::Recovery::Outcome::Refused);
    EXPECT_EQ(filesIn(root + "/victim"), victim);
    EXPECT_EQ(readBack(journal() + ".pending.rejected"), pending);
}
