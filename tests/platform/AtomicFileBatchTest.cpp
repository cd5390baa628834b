/*
 * Tests AtomicFileBatch, which stages new contents for several files and makes them visible only
 * when the batch commits, together with TextFile::replaceAtomically. Each test builds its files in
 * a QTemporaryDir, stages and commits (or leaves the batch uncommitted), then checks the bytes,
 * the permissions and how many entries each folder holds, so that a leftover temporary shows up as
 * an extra entry. SyncRecorder observes which file and folder syncs happen, and a step hook
 * snapshots the journal partway through a commit. The step hook, the write fault and the link
 * confinement are process-wide static settings, so each test that sets one clears it again before
 * it ends.
 */
#include "platform/AtomicFileBatch.h"
#include "platform/TextFile.h"

#include "SyncRecorder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using platform::AtomicFileBatch;

namespace {

// The ofstream is a temporary, so the bytes are written and the file closed at the end of this
// statement. Binary mode keeps the bytes exactly as given.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The result of readBytes is not checked; the tests compare only the bytes that come back.
std::string readFile(const std::string& path)
{
    std::string bytes;
    platform::TextFile::readBytes(path, bytes);
    return bytes;
}

// Counts every entry, hidden ones included, so a staged ".name.batch-..." temporary or a journal
// that was left behind raises the count. The standard iterator never yields "." or "..".
int entriesIn(const std::string& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

} // namespace

TEST(AtomicFileBatch, CommitReplacesEveryFileAndKeepsPermissions)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    writeFile(root + "/a.yek", "old a");
    // The old file gets 0640. The new bytes reach a.yek through a replacement, and the check below
    // shows that the replacement still carries 0640.
    std::filesystem::permissions(root + "/a.yek", std::filesystem::perms(0640));
    {
        AtomicFileBatch batch;
        ASSERT_TRUE(batch.stage(root + "/a.yek", "new a"));
        ASSERT_TRUE(batch.stage(root + "/b.yek", "new b"));
        // Nothing is visible before the commit.
        EXPECT_EQ(readFile(root + "/a.yek"), "old a");
        EXPECT_FALSE(std::filesystem::exists(root + "/b.yek"));
        // The commit runs inside the scope, so the batch is already destroyed when the checks
        // after it run.
        ASSERT_TRUE(batch.commit());
    }
    EXPECT_EQ(readFile(root + "/a.yek"), "new a");
    EXPECT_EQ(readFile(root + "/b.yek"), "new b");
    EXPECT_EQ(std::filesystem::status(root + "/a.yek").permissions(), std::filesystem::perms(0640));
    // Two entries means a.yek and b.yek only: no temporary from either stage is left.
    EXPECT_EQ(entriesIn(root), 2);
}

// Each replaced file's bytes and its folder are synced before the replacement reports success:
// the file's before the rename, the folder's after it. A file that stood there and a new one,
// in one folder and in two.
TEST(AtomicFileBatch, EveryReplacedFileAndItsFolderAreSyncedBeforeSuccess)
{
    using Files = std::vector<std::pair<std::string, std::string>>;
    using Replace = std::function<bool(const std::string& root, const Files& files)>;
    // Wraps the single-file replacement so that it runs through the same checks as a batch.
    const Replace single = [](const std::string& root, const Files& files) {
        return platform::TextFile::replaceAtomically(root + "/" + files[0].first, files[0].second);
    };
    // Builds a batch runner. When journaled is true, the journal lies in root itself, the same
    // folder as a.yek.
    const auto batch = [](bool journaled) {
        return [journaled](const std::string& root, const Files& files) {
            AtomicFileBatch batch;
            if (journaled && !batch.setJournal(root + "/batch.journal", {root, {}}))
                return false;
            for (const auto& [name, bytes] : files)
                if (!batch.stage(root + "/" + name, bytes))
                    return false;
            return batch.commit();
        };
    };
    const struct {
        const char* name;
        Replace replace;
        Files files;
        // The extra file syncs beyond one per target. A journaled batch also syncs its journal
        // once, so {a, sub/b} expects 2 + 1 = 3.
        std::size_t otherSyncs; // the journal's own
    } cases[] = {
        {"one existing file", single, {{"a.yek", "neu a"}}, 0},
        {"one new file", single, {{"sub/n.yek", "neu n"}}, 0},
        {"a batch over two folders", batch(false), {{"a.yek", "neu a"}, {"sub/b.yek", "neu b"}, {"sub/n.yek", "neu n"}}, 0},
        {"a journaled batch", batch(true), {{"a.yek", "neu a"}, {"sub/b.yek", "neu b"}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const std::string root = folder.path().toStdString();
        // sub/b.yek already exists, while sub/n.yek does not, so each folder gets an existing
        // target, and the two-folder batch also gets a new one.
        std::filesystem::create_directory(root + "/sub");
        writeFile(root + "/a.yek", "alt a");
        writeFile(root + "/sub/b.yek", "alt b");
        std::vector<std::string> targets;
        for (const auto& file : c.files)
            targets.push_back(root + "/" + file.first);

        // The recorder is told the target paths before the replacement starts, so it sees every
        // sync made on their behalf.
        SyncRecorder syncs(targets);
        ASSERT_TRUE(c.replace(root, c.files));
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            const std::string& bytes = c.files[i].second;
            ASSERT_EQ(readFile(targets[i]), bytes);
            EXPECT_TRUE(syncs.bytesSynced(bytes)) << targets[i];
            EXPECT_TRUE(syncs.folderSyncedHolding(targets[i], bytes)) << targets[i];
        }
        // The three-file batch over two folders expects 3 + 0 = 3 file syncs. Any extra sync, or a
        // missing one, changes the count.
        EXPECT_EQ(syncs.fileSyncs(), c.files.size() + c.otherSyncs);
    }
}

namespace {

// The step hook is a plain function pointer with no context argument, so these globals carry its
// inputs and its findings between the test and noteJournal.
std::string g_journal;
std::string g_journalAtFirstReplacement;
const SyncRecorder* g_syncs = nullptr;
bool g_journalFolderSyncedAtFirstReplacement = false;

// Acts only on step "replaced" with k == 1. There it snapshots the journal's text and asks the
// recorder whether the journal's folder had been synced while it held exactly that text.
void noteJournal(const char* step, int k)
{
    if (std::strcmp(step, "replaced") != 0 || k != 1)
        return;
    g_journalAtFirstReplacement = readFile(g_journal);
    g_journalFolderSyncedAtFirstReplacement = g_syncs->folderSyncedHolding(g_journal, g_journalAtFirstReplacement);
}

} // namespace

// The journal is durable before the first file is replaced: its own bytes synced, then its
// folder synced holding it. Without the first, a power loss could leave a half-written journal
// over partly replaced files; without the second, the journal's name could be lost while the
// files are replaced. The journal lies in a folder of its own, so that no later sync of the
// files' folder can stand in for its folder's.
TEST(AtomicFileBatch, TheJournalIsSyncedBeforeTheFirstReplacement)
{
    QTemporaryDir folder;
    // The data and the journal go into sibling folders below the temporary folder.
    const std::string root = folder.path().toStdString() + "/data";
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(folder.path().toStdString() + "/journal");
    const std::string journal = folder.path().toStdString() + "/journal/batch.journal";
    writeFile(root + "/a.yek", "alt a");
    g_journal = journal;
    // Resets the findings so that a value from an earlier run cannot make the checks below pass.
    g_journalAtFirstReplacement.clear();
    g_journalFolderSyncedAtFirstReplacement = false;
    AtomicFileBatch::setStepHookForTesting(&noteJournal);
    {
        SyncRecorder syncs({journal});
        g_syncs = &syncs;
        AtomicFileBatch batch;
        ASSERT_TRUE(batch.setJournal(journal, {root, {}}));
        ASSERT_TRUE(batch.stage(root + "/a.yek", "neu a"));
        ASSERT_TRUE(batch.stage(root + "/b.yek", "neu b"));
        ASSERT_TRUE(batch.commit());
        // The hook and g_syncs are cleared right after the commit and before the recorder leaves
        // scope, so g_syncs never points at a destroyed recorder.
        AtomicFileBatch::setStepHookForTesting(nullptr);
        g_syncs = nullptr;
        const std::string& text = g_journalAtFirstReplacement;
        // rfind(..., 0) == 0 is a starts-with test: the journal's text begins with "R", a tab, and
        // the temporary name staged for a.yek in root.
        ASSERT_EQ(text.rfind("R\t" + root + "/.a.yek.batch-", 0), 0u) << text;
        // A journal that already ends with "END\n" at the first replacement was complete before
        // any target changed.
        ASSERT_EQ(text.substr(text.size() - 4), "END\n") << text;
        EXPECT_TRUE(syncs.bytesSynced(text));
        EXPECT_TRUE(g_journalFolderSyncedAtFirstReplacement);
    }
    // After a successful commit the journal is removed, and a.yek holds the new bytes.
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(readFile(root + "/a.yek"), "neu a");
}

TEST(AtomicFileBatch, AFailedStageLeavesEveryFileAsItWas)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    writeFile(root + "/a.yek", "old a");
    {
        AtomicFileBatch batch;
        ASSERT_TRUE(batch.stage(root + "/a.yek", "new a"));
        // The folder "fehlt" does not exist, so this stage fails. The staged a.yek stays only
        // staged.
        EXPECT_FALSE(batch.stage(root + "/fehlt/b.yek", "new b"));
        std::filesystem::create_directory(root + "/c.yek");
        // c.yek is a folder, so staging fails here too.
        EXPECT_FALSE(batch.stage(root + "/c.yek", "a folder is no file"));
    }
    // The batch left scope without a commit, so a.yek keeps its old bytes.
    EXPECT_EQ(readFile(root + "/a.yek"), "old a");
    EXPECT_EQ(entriesIn(root), 2); // a.yek and the folder c.yek, no temporary files
}

TEST(AtomicFileBatch, APrescribedScratchFileIsUsedAndGoesAway)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    writeFile(root + "/DataProperties.csv", "old");
    writeFile(root + "/TEMPFILE.txt", "left over from before");
    AtomicFileBatch batch;
    // The third argument prescribes the scratch path. The stale TEMPFILE.txt is overwritten with
    // the staged bytes at stage time.
    ASSERT_TRUE(batch.stage(root + "/DataProperties.csv", "new", root + "/TEMPFILE.txt"));
    EXPECT_EQ(readFile(root + "/TEMPFILE.txt"), "new");
    // The target keeps its old bytes until the commit.
    EXPECT_EQ(readFile(root + "/DataProperties.csv"), "old");
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(readFile(root + "/DataProperties.csv"), "new");
    // The commit moves the scratch file onto the target, so the scratch name is gone afterwards.
    EXPECT_FALSE(std::filesystem::exists(root + "/TEMPFILE.txt"));
}

TEST(AtomicFileBatch, AFileWithoutWriteBitsIsNeverReplaced)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    // Three modes in which nobody has a write bit, down to 0000.
    for (const auto mode : {0444, 0400, 0000}) {
        writeFile(root + "/ro.yek", "kept");
        std::filesystem::permissions(root + "/ro.yek", std::filesystem::perms(mode));
        AtomicFileBatch batch;
        EXPECT_FALSE(batch.stage(root + "/ro.yek", "new")) << std::oct << mode;
        // Restores 0600 so that even the 0000 file can be read and removed before the next mode is
        // tried.
        std::filesystem::permissions(root + "/ro.yek", std::filesystem::perms(0600));
        EXPECT_EQ(readFile(root + "/ro.yek"), "kept");
        std::filesystem::remove(root + "/ro.yek");
    }
    // Zero entries: the refused stages left no temporary behind.
    EXPECT_EQ(entriesIn(root), 0);
}

TEST(AtomicFileBatch, ALinkStaysAndItsTargetIsReplaced)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    std::filesystem::create_directory(root + "/real");
    writeFile(root + "/real/UserInterface.xml", "old");
    // The first link's relative target resolves against root. link2 points at link, which makes a
    // chain of two links to the real file.
    std::filesystem::create_symlink("real/UserInterface.xml", root + "/link.xml");
    std::filesystem::create_symlink(root + "/link.xml", root + "/link2.xml");
    AtomicFileBatch batch;
    ASSERT_TRUE(batch.stage(root + "/link2.xml", "new"));
    ASSERT_TRUE(batch.commit());
    EXPECT_TRUE(std::filesystem::is_symlink(root + "/link.xml"));
    EXPECT_TRUE(std::filesystem::is_symlink(root + "/link2.xml"));
    EXPECT_EQ(readFile(root + "/real/UserInterface.xml"), "new");
    // The real folder holds only UserInterface.xml afterwards, so no temporary is left next to the
    // replaced target.
    EXPECT_EQ(entriesIn(root + "/real"), 1);
}

TEST(AtomicFileBatch, ALinkAtThePrescribedScratchNameIsNotFollowed)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    writeFile(root + "/victim.txt", "must stay");
    writeFile(root + "/DataProperties.csv", "old");
    // The scratch name is a link to victim.txt. Writing the scratch must replace the link itself,
    // not write through it.
    std::filesystem::create_symlink(root + "/victim.txt", root + "/TEMPFILE.txt");
    AtomicFileBatch batch;
    ASSERT_TRUE(batch.stage(root + "/DataProperties.csv", "new", root + "/TEMPFILE.txt"));
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(readFile(root + "/victim.txt"), "must stay");
    EXPECT_EQ(readFile(root + "/DataProperties.csv"), "new");
    EXPECT_FALSE(std::filesystem::exists(root + "/TEMPFILE.txt"));
}

// Inside the confined folder a link is followed only while it stays inside; the refusal names
// the path the caller gave. Links elsewhere are followed as before.
TEST(AtomicFileBatch, ALinkLeadingOutOfTheConfinedFolderIsNeverWrittenThrough)
{
    // One link and its target per case, together with whether confinement refuses it and, if not,
    // which file receives "new".
    struct Case {
        const char* name;
        const char* link;   // below root, created as a link to `target`
        const char* target; // as written into the link; "<root>" is replaced
        bool refused;
        const char* writtenFile; // below root: the file that gets "new" when not refused
    };
    // "chain out" reaches data/q/hop.txt, which stays inside but itself links out to home.
    // "through a folder link out" passes data/out, a folder link to home. "not confined" lies
    // below elsewhere, outside root/data.
    const Case cases[] = {
        {"absolute out", "data/p/tag.txt", "<root>/home/.bashrc", true, nullptr},
        {"relative out", "data/p/tag.txt", "../../home/.bashrc", true, nullptr},
        {"to a missing file out", "data/p/tag.txt", "<root>/home/neu.txt", true, nullptr},
        {"chain out", "data/p/tag.txt", "../q/hop.txt", true, nullptr},
        {"through a folder link out", "data/p/tag.txt", "../out/.bashrc", true, nullptr},
        {"inside", "data/p/tag.txt", "../q/real.txt", false, "data/q/real.txt"},
        {"inside by absolute path", "data/p/tag.txt", "<root>/data/q/real.txt", false, "data/q/real.txt"},
        {"not confined", "elsewhere/tag.txt", "<root>/home/.bashrc", false, "home/.bashrc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const std::string root = folder.path().toStdString();
        for (const char* sub : {"/data/p", "/data/q", "/home", "/elsewhere"})
            std::filesystem::create_directories(root + sub);
        writeFile(root + "/home/.bashrc", "bashrc");
        writeFile(root + "/data/q/real.txt", "real");
        std::filesystem::create_symlink(root + "/home/.bashrc", root + "/data/q/hop.txt");
        std::filesystem::create_directory_symlink(root + "/home", root + "/data/out");
        std::string target = c.target;
        // "<root>" is six characters long, so substr(6) keeps the rest of the written target.
        if (target.rfind("<root>", 0) == 0)
            target = root + target.substr(6);
        const std::string link = root + "/" + c.link;
        std::filesystem::create_symlink(target, link);

        std::vector<std::string> refusals;
        // Process-wide: only links below root/data are checked. The callback collects each path
        // that gets refused.
        AtomicFileBatch::confineLinksTo(root + "/data", [&refusals](const std::string& path) { refusals.push_back(path); });
        {
            AtomicFileBatch batch;
            EXPECT_EQ(batch.stage(link, "new"), !c.refused);
            // A batch whose only stage was refused still commits, and the commit returns true.
            EXPECT_TRUE(batch.commit());
        }
        // The removal batch is never committed, so even an accepted removal leaves the link in
        // place.
        AtomicFileBatch removal;
        EXPECT_EQ(removal.stageRemoval(link), !c.refused);
        // Empty arguments lift the confinement again for later cases and later tests.
        AtomicFileBatch::confineLinksTo({}, {});

        EXPECT_TRUE(std::filesystem::is_symlink(link));
        // A refused case is reported once by stage and once by stageRemoval, each time with the
        // link path exactly as the test passed it.
        const std::vector<std::string> expected = c.refused ? std::vector<std::string>{link, link} : std::vector<std::string>();
        EXPECT_EQ(refusals, expected);
        if (c.refused) {
            EXPECT_EQ(readFile(root + "/home/.bashrc"), "bashrc");
            EXPECT_FALSE(std::filesystem::exists(root + "/home/neu.txt"));
            EXPECT_EQ(entriesIn(root + "/home"), 1);
        } else {
            EXPECT_EQ(readFile(root + "/" + c.writtenFile), "new");
        }
    }
}

// Asking for the mode of a new file must not touch the umask: a file another thread creates
// meanwhile would come out with the permissions of umask 0.
TEST(AtomicFileBatch, NewFilesFollowTheUmaskWhileOtherThreadsCreateFiles)
{
    // Sets 022 and keeps the old mask, so it can be restored once all masks have been tried.
    const mode_t previous = ::umask(022);
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002), mode_t(027)}) {
        SCOPED_TRACE(std::to_string(mask));
        ::umask(mask);
        QTemporaryDir folder;
        const std::string root = folder.path().toStdString();
        std::atomic<bool> staging{true};
        int wrongStaged = 0;
        // Runs 500 stage-and-commit cycles over four names. Each new file must come out as 0666 &
        // ~mask; with 027 that is 0640.
        std::thread stager([&] {
            for (int i = 0; i < 500; ++i) {
                AtomicFileBatch batch;
                const std::string path = root + "/staged" + std::to_string(i % 4);
                // A file that does not exist yet takes its mode from the umask.
                if (!batch.stage(path, "x") || !batch.commitWithoutSync())
                    ++wrongStaged;
                struct stat info {};
                // Unlinking the file makes the next cycle on the same name create a new file
                // again.
                if (::stat(path.c_str(), &info) != 0 || (info.st_mode & 0777) != (0666 & ~mask))
                    ++wrongStaged;
                ::unlink(path.c_str());
            }
            staging = false;
        });
        int created = 0;
        int tooOpen = 0;
        // Meanwhile this thread creates files with mode 0666. If the umask were briefly 0, a file
        // created in that window would keep bits that the mask clears.
        while (staging) {
            const std::string path = root + "/created";
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            struct stat info {};
            if (fd >= 0 && ::fstat(fd, &info) == 0) {
                ++created;
                // For example, with mask 077 any group or other bit on the created file counts as
                // too open.
                if ((info.st_mode & mask) != 0)
                    ++tooOpen;
            }
            if (fd >= 0)
                ::close(fd);
            ::unlink(path.c_str());
        }
        stager.join();
        // At least one file must have been created while the stager ran, or the check proves
        // nothing.
        EXPECT_GT(created, 0);
        EXPECT_EQ(tooOpen, 0) << "of " << created;
        EXPECT_EQ(wrongStaged, 0);
        // With mask 022, for example, the expected mode is 0644.
        EXPECT_EQ(AtomicFileBatch::modeForNewFiles(), 0666 & ~mask);
    }
    ::umask(previous);
}

// A write the system refuses (a failing disk, a full one) fails the batch with the system's error
// and the file it was meant for; nothing is replaced and no temporary stays, with a journal or
// without. The test seam fails the chosen write as the system would.
TEST(AtomicFileBatch, AFailedWriteNamesTheErrorAndTheFileAndReplacesNothing)
{
    using Fault = AtomicFileBatch::WriteFault;
    // An empty path selects the fault by count; nth gives which operation of that kind fails.
    struct Case {
        const char* what;
        Fault::Operation operation;
        const char* path; // below the folder; empty: by count
        int nth;
        int error;
        bool journal;
        const char* failing; // the file named
    };
    // The third write, at ENOSPC, is expected to name c.yek, the third file staged. A fault on the
    // folder "sub" catches the write to sub/d.yek below it.
    const Case cases[] = {
        {"EIO writing b", Fault::Operation::Write, "b.yek", 0, EIO, false, "b.yek"},
        {"ENOSPC at the third write", Fault::Operation::Write, "", 3, ENOSPC, false, "c.yek"},
        {"EIO syncing b", Fault::Operation::Sync, "b.yek", 0, EIO, false, "b.yek"},
        {"ENOSPC writing c, journaled", Fault::Operation::Write, "c.yek", 0, ENOSPC, true, "c.yek"},
        {"EIO syncing a, journaled", Fault::Operation::Sync, "", 1, EIO, true, "a.yek"},
        {"EDQUOT below a folder", Fault::Operation::Write, "sub", 0, EDQUOT, false, "sub/d.yek"},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const std::string root = folder.path().toStdString();
        std::filesystem::create_directory(root + "/sub");
        for (const char* name : {"a.yek", "b.yek", "c.yek", "sub/d.yek"})
            writeFile(root + "/" + name, std::string("old ") + name);
        Fault fault;
        fault.operation = c.operation;
        // An empty c.path yields an empty fault path, which selects the fault by count.
        fault.path = *c.path ? root + "/" + c.path : std::string();
        fault.nth = c.nth;
        fault.error = c.error;
        // The fault is process-wide and is lifted right after the batch, before the expectations
        // run.
        AtomicFileBatch::setWriteFaultForTesting(fault);
        bool committed = true;
        AtomicFileBatch::Failure failure;
        {
            AtomicFileBatch batch;
            if (c.journal) {
                ASSERT_TRUE(batch.setJournal(root + "/Batch.journal", {root, {}}));
            }
            for (const char* name : {"a.yek", "b.yek", "c.yek", "sub/d.yek"}) {
                // Writes happen while staging, so a write fault can stop the loop here. The &&
                // then skips the commit.
                if (!batch.stage(root + "/" + name, std::string("new ") + name)) {
                    committed = false;
                    break;
                }
            }
            committed = committed && batch.commit();
            // lastFailure is read before the batch leaves scope.
            failure = batch.lastFailure();
        }
        AtomicFileBatch::setWriteFaultForTesting({});
        EXPECT_FALSE(committed) << c.what;
        EXPECT_EQ(failure.error, c.error) << c.what;
        EXPECT_EQ(failure.path, root + "/" + c.failing) << c.what;
        for (const char* name : {"a.yek", "b.yek", "c.yek", "sub/d.yek"})
            EXPECT_EQ(readFile(root + "/" + name), std::string("old ") + name) << c.what << ": " << name;
        EXPECT_EQ(entriesIn(root), 4) << c.what; // a, b, c and sub: no temporary, no journal
        // sub holds only d.yek: no temporary is left below it either.
        EXPECT_EQ(entriesIn(root + "/sub"), 1) << c.what;
    }
}

// A fault by path fails every write to that file until it is lifted; one by count only once.
TEST(AtomicFileBatch, AWriteFaultByPathHoldsUntilLiftedAndOneByCountOnlyOnce)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    AtomicFileBatch::WriteFault byPath;
    byPath.path = root + "/a.yek";
    byPath.error = EIO;
    AtomicFileBatch::setWriteFaultForTesting(byPath);
    // Both attempts fail, since a fault by path persists until it is lifted.
    EXPECT_FALSE(platform::TextFile::replaceAtomically(root + "/a.yek", "1"));
    EXPECT_FALSE(platform::TextFile::replaceAtomically(root + "/a.yek", "2"));
    // A name that merely starts with the faulted path is not caught.
    EXPECT_TRUE(platform::TextFile::replaceAtomically(root + "/a.yekx", "3"));
    AtomicFileBatch::WriteFault byCount;
    // With no path set, nth = 1 fails the first write only, and the next write succeeds.
    byCount.nth = 1;
    byCount.error = ENOSPC;
    AtomicFileBatch::setWriteFaultForTesting(byCount);
    EXPECT_FALSE(platform::TextFile::replaceAtomically(root + "/a.yek", "4"));
    EXPECT_TRUE(platform::TextFile::replaceAtomically(root + "/a.yek", "5"));
    AtomicFileBatch::setWriteFaultForTesting({});
    // "5" was the only write to a.yek that succeeded.
    EXPECT_EQ(readFile(root + "/a.yek"), "5");
}

// What a refusal of the batch's own rules reports: the file and an error that says what it is.
TEST(AtomicFileBatch, ARefusedFileNamesItsReason)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    std::filesystem::create_directory(root + "/ordner.yek");
    writeFile(root + "/fest.yek", "fest");
    // Leaves only the owner read bit, 0400, so the file has no write bit.
    std::filesystem::permissions(root + "/fest.yek", std::filesystem::perms::owner_read);
    AtomicFileBatch batch;
    EXPECT_FALSE(batch.stage(root + "/ordner.yek", "x"));
    // A folder at the target path is reported as EISDIR, together with the path as given.
    EXPECT_EQ(batch.lastFailure().error, EISDIR);
    EXPECT_EQ(batch.lastFailure().path, root + "/ordner.yek");
    EXPECT_FALSE(batch.stage(root + "/fest.yek", "x"));
    // A target without write bits is reported as EACCES.
    EXPECT_EQ(batch.lastFailure().error, EACCES);
    EXPECT_FALSE(batch.stage(root + "/fehlt/neu.yek", "x"));
    EXPECT_EQ(batch.lastFailure().error, ENOENT);
    // A missing parent folder gives ENOENT, and the path named is the file that was asked for, not
    // the missing folder.
    EXPECT_EQ(batch.lastFailure().path, root + "/fehlt/neu.yek");
}
