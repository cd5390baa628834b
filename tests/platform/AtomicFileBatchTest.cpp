#include "platform/AtomicFileBatch.h"
#include "platform/TextFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
