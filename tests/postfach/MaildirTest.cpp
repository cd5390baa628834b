/*
 * Checks postfach::Maildir on a temporary folder. A folder counts as a Maildir only once new, cur
 * and tmp exist. list gives the mails of new/ and cur/ in the expected order with their unread
 * state, find looks a mail up by its id, and markRead renames the file and updates the entry.
 */
#include "Maildir.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using postfach::Maildir;

namespace {

void touch(const std::string& file)
{
    // Writes a minimal mail; every expectation below rests on the file names alone.
    std::ofstream(file) << "Subject: x\n\nx\n";
}

} // namespace

TEST(MaildirTest, ListsByDeliveryTimeWithTheUnreadState)
{
    QTemporaryDir temp;
    const std::string root = temp.path().toStdString();
    EXPECT_FALSE(Maildir(root).isValid());
    for (const char* sub : {"new", "cur", "tmp"})
        fs::create_directories(root + "/" + sub);
    ASSERT_TRUE(Maildir(root).isValid());

    touch(root + "/new/1000000002.M5P1.host");
    touch(root + "/new/1000000001.M900000P1.host");
    touch(root + "/cur/1000000001.M20P1.host:2,S");
    touch(root + "/cur/1000000001.M30P1.host:2,FR");
    // A dot file, a mail in tmp/ and a subfolder must all stay out of the list, which leaves four
    // entries.
    touch(root + "/cur/.hidden");
    touch(root + "/tmp/1000000000.M1P1.host");
    fs::create_directories(root + "/cur/subfolder");

    const auto entries = Maildir(root).list();
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 4u);
    const char* ids[] = {"1000000001.M20P1.host", "1000000001.M30P1.host", "1000000001.M900000P1.host",
                         "1000000002.M5P1.host"};
    // Only the cur/ mail flagged S counts as read; the one in cur/ flagged FR and both in new/ are
    // unread.
    const bool unread[] = {false, true, true, true};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*entries)[i].id, ids[i]);
        EXPECT_EQ((*entries)[i].unread, unread[i]) << ids[i];
    }

    auto entry = Maildir(root).find("1000000001.M30P1.host");
    ASSERT_TRUE(entry.has_value());
    ASSERT_TRUE(Maildir(root).markRead(*entry));
    // Marking read adds S to the flags after ":2,", and the entry's path follows the renamed file.
    EXPECT_EQ(entry->path, root + "/cur/1000000001.M30P1.host:2,FRS");
    EXPECT_TRUE(fs::exists(entry->path));
    EXPECT_FALSE(Maildir(root).find("").has_value());
}
