#include "platform/AtomicFileBatch.h"
#include "platform/TextFile.h"

#include "SyncRecorder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using platform::AtomicFileBatch;

namespace {

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path)
{
    std::string bytes;
    platform::TextFile::readBytes(path, bytes);
    return bytes;
}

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
    std::filesystem::permissions(root + "/a.yek", std::filesystem::perms(0640));
    {
        AtomicFileBatch batch;
        ASSERT_TRUE(batch.stage(root + "/a.yek", "new a"));
        ASSERT_TRUE(batch.stage(root + "/b.yek", "new b"));
        // Nothing is visible before the commit.
        EXPECT_EQ(readFile(root + "/a.yek"), "old a");
        EXPECT_FALSE(std::filesystem::exists(root + "/b.yek"));
        ASSERT_TRUE(batch.commit());
    }
    EXPECT_EQ(readFile(root + "/a.yek"), "new a");
    EXPECT_EQ(readFile(root + "/b.yek"), "new b");
    EXPECT_EQ(std::filesystem::status(root + "/a.yek").permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(entriesIn(root), 2);
}

// Each replaced file's bytes and its folder are synced before the replacement reports success:
// the file's before the rename, the folder's after it. A file that stood there and a new one,
// in one folder and in two.
TEST(AtomicFileBatch, EveryReplacedFileAndItsFolderAreSyncedBeforeSuccess)
{
    using Files = std::vector<std::pair<std::string, std::string>>;
    using Replace = std::function<bool(const std::string& root, const Files& files)>;
    const Replace single = [](const std::string& root, const Files& files) {
        return platform::TextFile::replaceAtomically(root + "/" + files[0].first, files[0].second);
    };
    const auto batch = [](bool journaled) {
        return [journaled](const std::string& root, const Files& files) {
            AtomicFileBatch batch;
            if (journaled && !batch.setJournal(root + "/batch.journal"))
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
    } cases[] = {
        {"one existing file", single, {{"a.yek", "neu a"}}},
        {"one new file", single, {{"sub/n.yek", "neu n"}}},
        {"a batch over two folders", batch(false), {{"a.yek", "neu a"}, {"sub/b.yek", "neu b"}, {"sub/n.yek", "neu n"}}},
        {"a journaled batch", batch(true), {{"a.yek", "neu a"}, {"sub/b.yek", "neu b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const std::string root = folder.path().toStdString();
        std::filesystem::create_directory(root + "/sub");
        writeFile(root + "/a.yek", "alt a");
        writeFile(root + "/sub/b.yek", "alt b");
        std::vector<std::string> targets;
        for (const auto& file : c.files)
            targets.push_back(root + "/" + file.first);

        SyncRecorder syncs(targets);
        ASSERT_TRUE(c.replace(root, c.files));
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            const std::string& bytes = c.files[i].second;
            ASSERT_EQ(readFile(targets[i]), bytes);
            EXPECT_TRUE(syncs.bytesSynced(bytes)) << targets[i];
            EXPECT_TRUE(syncs.folderSyncedHolding(targets[i], bytes)) << targets[i];
        }
        EXPECT_EQ(syncs.fileSyncs(), c.files.size());
    }
}

TEST(AtomicFileBatch, AFailedStageLeavesEveryFileAsItWas)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    writeFile(root + "/a.yek", "old a");
    {
        AtomicFileBatch batch;
        ASSERT_TRUE(batch.stage(root + "/a.yek", "new a"));
        EXPECT_FALSE(batch.stage(root + "/fehlt/b.yek", "new b"));
        std::filesystem::create_directory(root + "/c.yek");
        EXPECT_FALSE(batch.stage(root + "/c.yek", "a folder is no file"));
    }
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
    ASSERT_TRUE(batch.stage(root + "/DataProperties.csv", "new", root + "/TEMPFILE.txt"));
    EXPECT_EQ(readFile(root + "/TEMPFILE.txt"), "new");
    EXPECT_EQ(readFile(root + "/DataProperties.csv"), "old");
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(readFile(root + "/DataProperties.csv"), "new");
    EXPECT_FALSE(std::filesystem::exists(root + "/TEMPFILE.txt"));
}

TEST(AtomicFileBatch, AFileWithoutWriteBitsIsNeverReplaced)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    for (const auto mode : {0444, 0400, 0000}) {
        writeFile(root + "/ro.yek", "kept");
        std::filesystem::permissions(root + "/ro.yek", std::filesystem::perms(mode));
        AtomicFileBatch batch;
        EXPECT_FALSE(batch.stage(root + "/ro.yek", "new")) << std::oct << mode;
        std::filesystem::permissions(root + "/ro.yek", std::filesystem::perms(0600));
        EXPECT_EQ(readFile(root + "/ro.yek"), "kept");
        std::filesystem::remove(root + "/ro.yek");
    }
    EXPECT_EQ(entriesIn(root), 0);
}

TEST(AtomicFileBatch, ALinkStaysAndItsTargetIsReplaced)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    std::filesystem::create_directory(root + "/real");
    writeFile(root + "/real/UserInterface.xml", "old");
    std::filesystem::create_symlink("real/UserInterface.xml", root + "/link.xml");
    std::filesystem::create_symlink(root + "/link.xml", root + "/link2.xml");
    AtomicFileBatch batch;
    ASSERT_TRUE(batch.stage(root + "/link2.xml", "new"));
    ASSERT_TRUE(batch.commit());
    EXPECT_TRUE(std::filesystem::is_symlink(root + "/link.xml"));
    EXPECT_TRUE(std::filesystem::is_symlink(root + "/link2.xml"));
    EXPECT_EQ(readFile(root + "/real/UserInterface.xml"), "new");
    EXPECT_EQ(entriesIn(root + "/real"), 1);
}

TEST(AtomicFileBatch, ALinkAtThePrescribedScratchNameIsNotFollowed)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    writeFile(root + "/victim.txt", "must stay");
    writeFile(root + "/DataProperties.csv", "old");
    std::filesystem::create_symlink(root + "/victim.txt", root + "/TEMPFILE.txt");
    AtomicFileBatch batch;
    ASSERT_TRUE(batch.stage(root + "/DataProperties.csv", "new", root + "/TEMPFILE.txt"));
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(readFile(root + "/victim.txt"), "must stay");
    EXPECT_EQ(readFile(root + "/DataProperties.csv"), "new");
    EXPECT_FALSE(std::filesystem::exists(root + "/TEMPFILE.txt"));
}
