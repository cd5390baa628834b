// platform::FileCopy and what may stand at the destination: a file is replaced, a copy onto the
// source itself (by its own name or another hard link to it) is refused and leaves the source
// whole, and a symbolic link there is never followed, whether it leads to a file or nowhere.

#include "platform/FileCopy.h"
#include "platform/TextFile.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every entry of a folder: a file's bytes and mode, a link's text.
std::map<std::string, std::string> entriesOf(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
            continue;
        }
        std::string bytes;
        platform::TextFile::readBytes(entry.path().string(), bytes);
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        entries[name] = std::to_string(info.st_mode & 07777) + " " + bytes;
    }
    return entries;
}

TEST(FileCopy, NeverWritesOntoItsSourceNorThroughALink)
{
    const std::string sourceBytes = "[info]\r\nDatum=09.12.05\r\n" + std::string(70000, '7') + "\r\n";
    struct Case {
        const char* name;
        // Makes what stands at the destination in folder t, given the source's path; the
        // destination's path.
        std::function<std::string(const std::string& t, const std::string& source)> prepare;
        bool copied;
        int error;
    };
    const Case cases[] = {
        {"nothing", [](const std::string& t, const std::string&) { return t + "/Kopie.txt"; }, true, 0},
        {"another file",
         [](const std::string& t, const std::string&) {
             platform::TextFile::replaceAtomically(t + "/Kopie.txt", std::string(100000, 'x'));
             return t + "/Kopie.txt";
         },
         true, 0},
        {"the source itself", [](const std::string&, const std::string& source) { return source; }, false, EEXIST},
        {"another hard link to the source",
         [](const std::string& t, const std::string& source) {
             EXPECT_EQ(::link(source.c_str(), (t + "/Zweitname.txt").c_str()), 0);
             return t + "/Zweitname.txt";
         },
         false, EEXIST},
        {"a link to another file",
         [](const std::string& t, const std::string&) {
             platform::TextFile::replaceAtomically(t + "/fremd.txt", "unberührt");
             EXPECT_EQ(::symlink((t + "/fremd.txt").c_str(), (t + "/Kopie.txt").c_str()), 0);
             return t + "/Kopie.txt";
         },
         false, ELOOP},
        {"a link to the source",
         [](const std::string& t, const std::string& source) {
             EXPECT_EQ(::symlink(source.c_str(), (t + "/Kopie.txt").c_str()), 0);
             return t + "/Kopie.txt";
         },
         false, ELOOP},
        {"a link leading nowhere",
         [](const std::string& t, const std::string&) {
             EXPECT_EQ(::symlink((t + "/neu.txt").c_str(), (t + "/Kopie.txt").c_str()), 0);
             return t + "/Kopie.txt";
         },
         false, ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string t = dir.path().toStdString();
        const std::string source = t + "/int_kwr_051209.txt";
        ASSERT_TRUE(platform::TextFile::replaceAtomically(source, sourceBytes));
        ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
        const std::string destination = c.prepare(t, source);
        const auto before = entriesOf(t);

        int error = -1;
        EXPECT_EQ(platform::FileCopy::copy(source, destination, error), c.copied);
        EXPECT_EQ(error, c.error);
        std::string bytes;
        ASSERT_TRUE(platform::TextFile::readBytes(source, bytes));
        EXPECT_EQ(bytes, sourceBytes);
        if (c.copied) {
            auto expected = before;
            expected[fs::path(destination).filename().string()] = entriesOf(t).at("int_kwr_051209.txt");
            EXPECT_EQ(entriesOf(t), expected);
        } else {
            EXPECT_EQ(entriesOf(t), before);
        }
    }
}

} // namespace
