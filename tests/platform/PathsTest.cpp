#include "ForkSafety.h"

#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

using platform::Paths;

namespace {

TEST(Paths, JoinsWithOneSlash)
{
    EXPECT_EQ(Paths::join("/data", "Projekte"), "/data/Projekte");
    EXPECT_EQ(Paths::join("/data/", "/Projekte"), "/data/Projekte");
    EXPECT_EQ(Paths::join("/", "x"), "/x");
    EXPECT_EQ(Paths::join("", "x"), "x");
}

TEST(Paths, DataFolderFollowsTheFirstComponentNamedLikeTheProgram)
{
    EXPECT_EQ(Paths::dataFolderFor("/opt/Sonnwacht/bin", "Sonnwacht"), "/opt/Sonnwacht/Data");
    EXPECT_EQ(Paths::dataFolderFor("/a/Sonnwacht/build/Sonnwacht/bin", "Sonnwacht"), "/a/Sonnwacht/Data");
    EXPECT_EQ(Paths::dataFolderFor("/opt/sonnwacht/bin", "Sonnwacht"), "");
    EXPECT_EQ(Paths::dataFolderFor("/opt/SonnwachtX/bin", "Sonnwacht"), "");
}

TEST(Paths, CreatesFoldersAndAcceptsExistingOnes)
{
    QTemporaryDir dir;
    const std::string nested = dir.path().toStdString() + "/Data/Projekte";
    EXPECT_TRUE(Paths::createFolder(nested));
    EXPECT_TRUE(Paths::createFolder(nested));
    EXPECT_TRUE(Paths::isFolder(nested));
}

TEST(Paths, PrivateTempFolderIsOnlyOurs)
{
    const std::string folder = Paths::privateTempFolder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
}

// What may stand at "$TMPDIR/sonnwacht-<uid>" before the first call. Each case runs in a child
// process of its own, as the fallback is made once per process and removed when it exits.
TEST(Paths, PrivateTempFolderIsOursOrAFallbackOfOurOwn)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const std::string& place, const std::string& elsewhere)> plant;
        bool ownName; // the folder of the usual name is used
        bool asRootOnly;
    };
    const Case cases[] = {
        {"nothing there", [](const std::string&, const std::string&) {}, true, false},
        {"our private folder", [](const std::string& place, const std::string&) { ::mkdir(place.c_str(), 0700); },
         true, false},
        {"our folder open to others",
         [](const std::string& place, const std::string&) {
             ::mkdir(place.c_str(), 0700);
             ::chmod(place.c_str(), 0755);
         },
         false, false},
        {"a file", [](const std::string& place, const std::string&) { std::fclose(std::fopen(place.c_str(), "w")); },
         false, false},
        {"a link to a private folder",
         [](const std::string& place, const std::string& elsewhere) {
             ::mkdir(elsewhere.c_str(), 0700);
             ::symlink(elsewhere.c_str(), place.c_str());
         },
         false, false},
        {"another user's folder",
         [](const std::string& place, const std::string&) {
             ::mkdir(place.c_str(), 0700);
             if (::chown(place.c_str(), 65534, 65534) != 0)
                 std::abort();
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asRootOnly && ::geteuid() != 0)
            continue;
        QTemporaryDir dir;
        const std::string tmpdir = dir.path().toStdString();
        const std::string place = tmpdir + "/sonnwacht-" + std::to_string(::getuid());
        const std::string elsewhere = tmpdir + "/elsewhere";
        c.plant(place, elsewhere);
        struct stat planted {};
        const bool plantedSomething = ::lstat(place.c_str(), &planted) == 0;
        const std::string record = tmpdir + "/made.txt";
        ASSERT_EQ(threadsOfThisProcess(), 1u) << "a forked child could inherit a held lock";
        EXPECT_EXIT(
            {
                ::setenv("TMPDIR", tmpdir.c_str(), 1);
                const std::string first = Paths::privateTempFolder();
                const std::string second = Paths::privateTempFolder();
                struct stat info {};
                const bool ours = !first.empty() && ::lstat(first.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
                    && info.st_uid == ::getuid() && (info.st_mode & 07777) == 0700;
                const bool placed = c.ownName ? first == place
                                              : first.rfind(tmpdir + "/sonnwacht-", 0) == 0 && first != place;
                std::FILE* out = std::fopen(record.c_str(), "w");
                std::fputs(first.c_str(), out);
                std::fclose(out);
                std::fprintf(stderr, "first %s second %s ours %d placed %d\n", first.c_str(), second.c_str(), ours,
                             placed);
                std::exit(ours && placed && first == second ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        std::string made;
        ASSERT_TRUE(platform::TextFile::readBytes(record, made));
        // What stood there is left as it was; a fallback went with its process.
        struct stat after {};
        if (plantedSomething) {
            ASSERT_EQ(::lstat(place.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode, planted.st_mode);
            EXPECT_EQ(after.st_uid, planted.st_uid);
        }
        if (!c.ownName) {
            EXPECT_FALSE(fs::exists(made));
        }
    }
}

// Whether others than the user could change what lies at a path, judged for the user running the
// test on folders made here: the user's own and, as root, another user's (only root can make
// them). Nothing rests on where the temporary folder lies: the way to the test's folder is the
// user's wherever it is (the test program's scratch folder is made there).
TEST(Paths, AFolderInsideAFolderOpenToOthersIsNotTheUsersAlone)
{
    QTemporaryDir dir;
    const std::string t = dir.path().toStdString();
    const uid_t me = ::getuid();
    const uid_t other = me == 65534 ? 65533 : 65534;
    const bool root = ::geteuid() == 0;
    ASSERT_FALSE(Paths::isInFolderOfOthers(t, me)) << t;
    const auto folder = [&](const std::string& path, mode_t mode, uid_t owner) {
        ASSERT_EQ(::mkdir((t + path).c_str(), 0700), 0) << path;
        ASSERT_EQ(::chmod((t + path).c_str(), mode), 0) << path;
        if (owner != me) {
            ASSERT_EQ(::chown((t + path).c_str(), owner, owner), 0) << path;
        }
    };
    folder("/P", 0755, me);
    folder("/W", 01777, me); // open to everyone, sticky, the user's
    folder("/W/mine", 0755, me);
    if (root) {
        folder("/O", 01777, other); // like /tmp
        folder("/O/mine", 0755, me);
        folder("/O/theirs", 0755, other);
        folder("/N", 0777, other); // open to everyone, not sticky
        folder("/N/mine", 0755, me);
        ASSERT_EQ(::symlink((t + "/O").c_str(), (t + "/link").c_str()), 0);
    }
    struct Case {
        const char* path;
        bool othersFolders; // lies in folders of another user, made as root only
        bool expected;
    };
    const Case cases[] = {
        {"/P/Data", false, false},
        {"/W/mine/Data", false, false},
        {"/W/missing/Data", false, false},
        {"/W", false, false},
        {"/O/mine/Data", true, false},
        {"/O/theirs/Data", true, true},
        {"/O/missing/Data", true, true},
        {"/O", true, true},
        {"/N/mine/Data", true, true},
        {"/link/theirs/Data", true, true},
        {"/link/mine/Data", true, false},
    };
    for (const Case& c : cases) {
        if (c.othersFolders && !root)
            continue;
        EXPECT_EQ(Paths::isInFolderOfOthers(t + c.path, me), c.expected) << c.path;
    }
}

} // namespace
