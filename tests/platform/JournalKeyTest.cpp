// The user's journal key: made once in its folder, private, the same for every later reader, and
// never taken from (or written over) anything else that stands in its place.
#include "platform/JournalKey.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using platform::JournalKey;

TEST(JournalKey, IsMadeOncePrivateAndReadAgain)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string key = JournalKey::in(folder);
    ASSERT_EQ(key.size(), 64u);
    struct stat info {};
    ASSERT_EQ(::lstat((folder + "/.journal-key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(JournalKey::in(folder), key);
    QTemporaryDir other;
    EXPECT_NE(JournalKey::in(other.path().toStdString()), key) << "each place its own secret";
}

TEST(JournalKey, AnythingElseInItsPlaceGivesNoKey)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string planted(64, 'a');
    std::ofstream(folder + "/planted") << planted;
    fs::permissions(folder + "/planted", fs::perms(0644));
    const struct {
        const char* what;
        void (*make)(const std::string& folder);
    } cases[] = {
        {"a link to a known key", [](const std::string& f) { fs::create_symlink(f + "/planted", f + "/.journal-key"); }},
        {"a folder", [](const std::string& f) { fs::create_directory(f + "/.journal-key"); }},
        {"a short text", [](const std::string& f) { std::ofstream(f + "/.journal-key") << "abc"; }},
        {"a FIFO", [](const std::string& f) { ::mkfifo((f + "/.journal-key").c_str(), 0600); }},
        // Run as root (as in CI) to get a file of another user; whoever can make one can read it.
        {"another user's key", [](const std::string& f) {
             std::ofstream(f + "/.journal-key") << std::string(64, 'b');
             fs::permissions(f + "/.journal-key", fs::perms(0600));
             ASSERT_EQ(::chown((f + "/.journal-key").c_str(), 65534, 65534), 0) << "run as root";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(folder);
        EXPECT_EQ(JournalKey::in(folder), "");
        fs::remove_all(folder + "/.journal-key");
    }
    EXPECT_EQ(JournalKey::in(""), "");
}

TEST(JournalKey, SealsDependOnKeyAndText)
{
    const std::string a(64, '1');
    const std::string b(64, '2');
    EXPECT_EQ(JournalKey::seal(a, "D\t/p/x\n"), JournalKey::seal(a, "D\t/p/x\n"));
    EXPECT_NE(JournalKey::seal(a, "D\t/p/x\n"), JournalKey::seal(b, "D\t/p/x\n"));
    EXPECT_NE(JournalKey::seal(a, "D\t/p/x\n"), JournalKey::seal(a, "D\t/p/y\n"));
    EXPECT_EQ(JournalKey::seal("", "D\t/p/x\n"), "");
}
