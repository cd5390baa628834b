// A folder copied through opened folders: a link swapped in for a folder or file of the source
// after its look leads the copy nowhere, and a folder chain deeper than the bound is refused.
#include "platform/FolderCopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;
using platform::FolderCopy;
using platform::FolderHandle;

namespace {

void placeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every entry below root (relative), links as their text and files with their bytes.
std::map<std::string, std::string> entriesBelow(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        if (entry.is_symlink()) {
            entries[relative] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            entries[relative] = std::string(std::istreambuf_iterator<char>(in), {});
        } else {
            entries[relative] = "folder";
        }
    }
    return entries;
}

class FolderCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.path().toStdString();
        fs::create_directories(root + "/source");
        fs::create_directories(root + "/copy");
        placeFile(root + "/outside/secret.txt", "outside");
    }
    QTemporaryDir m_dir;
    std::string root;
};

} // namespace

// The name is looked at, then swapped for a link to a folder outside before the copy acts on it
// (in the leave-out question, which comes between the two): the copy opens the link itself, not
// its target, and fails naming the source's entry; nothing of outside is copied or changed.
TEST_F(FolderCopyTest, ANameSwappedForALinkAfterItsLookLeadsNowhere)
{
    for (const std::string name : {"a", "f.txt"}) {
        SCOPED_TRACE(name);
        fs::remove_all(root + "/source");
        fs::remove_all(root + "/copy");
        fs::create_directories(root + "/copy");
        placeFile(root + "/source/a/inner.txt", "inner");
        placeFile(root + "/source/f.txt", "file");
        const auto outside = entriesBelow(root + "/outside");
        FolderCopy copy([&](const std::string& relative, FolderHandle::Kind) {
            if (relative == name) {
                fs::rename(root + "/source/" + name, root + "/source/" + name + ".before");
                fs::create_symlink(name == "a" ? root + "/outside" : root + "/outside/secret.txt", root + "/source/" + name);
            }
            return false;
        });
        EXPECT_FALSE(copy.copy(FolderHandle::open(root + "/source"), FolderHandle::open(root + "/copy")));
        EXPECT_EQ(copy.failure().relative, name);
        EXPECT_TRUE(copy.failure().atSource);
        EXPECT_TRUE(copy.failure().error == ELOOP || copy.failure().error == ENOTDIR) << copy.failure().error;
        for (const auto& [path, bytes] : entriesBelow(root + "/copy"))
            EXPECT_NE(bytes, "outside") << path;
        EXPECT_EQ(entriesBelow(root + "/outside"), outside);
    }
}

// A chain of folders as deep as the bound is copied; one level more is refused with the deepest
// folder named, before anything runs short of descriptors or stack.
TEST_F(FolderCopyTest, AChainDeeperThanTheBoundIsRefused)
{
    std::string chain;
    for (int level = 0; level < FolderCopy::kMaxDepth; ++level)
        chain += (chain.empty() ? "" : "/") + std::string("a");
    placeFile(root + "/source/" + chain + "/x", "tief");
    FolderCopy copy(nullptr);
    ASSERT_TRUE(copy.copy(FolderHandle::open(root + "/source"), FolderHandle::open(root + "/copy")));
    EXPECT_EQ(entriesBelow(root + "/copy"), entriesBelow(root + "/source"));

    fs::create_directory(root + "/source/" + chain + "/a");
    fs::remove_all(root + "/copy");
    fs::create_directory(root + "/copy");
    EXPECT_FALSE(copy.copy(FolderHandle::open(root + "/source"), FolderHandle::open(root + "/copy")));
    EXPECT_EQ(copy.failure().relative, chain + "/a");
    EXPECT_TRUE(copy.failure().atSource);
    EXPECT_EQ(copy.failure().error, ENAMETOOLONG);
}
