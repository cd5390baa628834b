// Scratch folders of a process: held while it runs, removed when it is done, and those of a
// killed process (held by nobody) removed by the next start, never one another process holds.
#include "FreshChild.h"

#include "platform/Paths.h"
#include "platform/ScratchFolder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using platform::ScratchFolder;

namespace {

// Each test its own private temporary folder.
class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        const char* saved = std::getenv("TMPDIR");
        m_saved = saved ? saved : "";
        m_hadTmpdir = saved != nullptr;
        ::setenv("TMPDIR", m_temp.path().toStdString().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_hadTmpdir)
            ::setenv("TMPDIR", m_saved.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    static std::set<std::string> entries()
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(platform::Paths::privateTempFolder()))
            names.insert(entry.path().filename().string());
        return names;
    }

    QTemporaryDir m_temp;
    std::string m_saved;
    bool m_hadTmpdir = false;
};

TEST_F(ScratchFolderTest, AFolderGoesWithItsObjectAndIsKeptWhileHeld)
{
    std::string path;
    {
        ScratchFolder folder("tagesfiles");
        path = folder.path();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(fs::path(path).parent_path().string(), platform::Paths::privateTempFolder());
        EXPECT_EQ(fs::path(path).filename().string().rfind("tagesfiles-", 0), 0u);
        std::ofstream(path + "/int_051210.txt") << "x";
        // Held by this process: another start leaves it alone.
        ScratchFolder::removeAbandoned();
        EXPECT_TRUE(fs::exists(path + "/int_051210.txt"));
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ScratchFolderTest, FoldersOfAKilledProcessGoAtTheNextStartAndNothingElse)
{
    if (FreshChild::isChild()) {
        // Two scratch folders in the parent's private folder, each with a file, then killed
        // while holding them.
        ::setenv("TMPDIR", FreshChild::value("tmp").c_str(), 1);
        auto* mail = new ScratchFolder("tagesfiles");
        auto* call = new ScratchFolder("postfach");
        std::ofstream(mail->path() + "/int_051210.txt") << "x";
        std::ofstream(call->path() + "/1") << "y";
        std::raise(SIGKILL);
    }
    const std::string base = platform::Paths::privateTempFolder();
    // Not scratch folders: kept.
    std::ofstream(base + "/mail.txt") << "body";
    fs::create_directory(base + "/Ordner");
    fs::create_directory(base + "/tagesfiles-kurz");
    const FreshChild::Ending child = FreshChild::run({{"tmp", m_temp.path().toStdString()}});
    EXPECT_TRUE(child.killedBy(SIGKILL)) << child.describe();
    std::size_t left = 0;
    for (const std::string& name : entries())
        left += name.rfind("tagesfiles-", 0) == 0 || name.rfind("postfach-", 0) == 0 ? 1 : 0;
    EXPECT_EQ(left, 3u); // the child's two and "tagesfiles-kurz"
    ScratchFolder held("tagesfiles");
    ASSERT_FALSE(held.path().empty());

    ScratchFolder::removeAbandoned();

    EXPECT_EQ(entries(), (std::set<std::string>{"mail.txt", "Ordner", "tagesfiles-kurz",
                                                fs::path(held.path()).filename().string()}));
}

// In a folder shared with others only this user's unheld folders of the prefix go: never a
// held one, another prefix, another user's folder or a link.
TEST_F(ScratchFolderTest, InASharedFolderOnlyOurUnheldFoldersOfThePrefixGo)
{
    const std::string shared = m_temp.path().toStdString() + "/shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    ScratchFolder held(shared, "swtest");
    ASSERT_FALSE(held.path().empty());
    EXPECT_EQ(fs::path(held.path()).parent_path().string(), shared);
    fs::create_directory(shared + "/target");
    std::ofstream(shared + "/target/keep.txt") << "x";
    struct Case {
        std::string name;
        bool goes;
    };
    const bool root = ::geteuid() == 0;
    std::vector<Case> cases = {{"swtest-abc123", true},  {"other-abc123", false}, {"swtestx-abc123", false},
                               {"swtest-abc12", false},  {"swtest-linked", false}};
    if (root)
        cases.push_back({"swtest-nobody", false});
    for (const Case& c : cases) {
        if (c.name == "swtest-linked") {
            fs::create_directory_symlink(shared + "/target", shared + "/" + c.name);
            continue;
        }
        fs::create_directory(shared + "/" + c.name);
        std::ofstream(shared + "/" + c.name + "/file") << "x";
        if (c.name == "swtest-nobody") {
            ASSERT_EQ(::chown((shared + "/" + c.name).c_str(), 65534, 65534), 0);
        }
    }

    ScratchFolder::removeAbandoned(shared, "swtest");

    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(shared + "/" + c.name)), !c.goes) << c.name;
    EXPECT_TRUE(fs::exists(held.path()));
    EXPECT_TRUE(fs::exists(shared + "/target/keep.txt"));
}

} // namespace
