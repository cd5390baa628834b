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

// Lends a folder to another user while it lives, then gives it back.
class LentFolder {
public:
    LentFolder(const std::string& path, uid_t user)
        : m_path(path)
    {
        struct stat info {};
        m_lent = ::stat(path.c_str(), &info) == 0 && ::chown(path.c_str(), user, user) == 0;
        m_owner = info.st_uid;
        m_group = info.st_gid;
    }
    ~LentFolder()
    {
        if (m_lent)
            static_cast<void>(::chown(m_path.c_str(), m_owner, m_group));
    }
    LentFolder(const LentFolder&) = delete;
    LentFolder& operator=(const LentFolder&) = delete;

private:
    std::string m_path;
    bool m_lent = false;
    uid_t m_owner = 0;
    gid_t m_group = 0;
};

// Whether others than the user could change what lies at a path: judged for the user running
// the test and, as root, for another one, to whom the test's own folder then belongs, and the
// test program's scratch folder on the way there (below a folder like /tmp it must be theirs).
TEST(Paths, AFolderInsideAFolderOpenToOthersIsNotTheUsersAlone)
{
    QTemporaryDir dir;
    const std::string t = dir.path().toStdString();
    const uid_t me = ::getuid();
    const uid_t other = me == 65534 ? 65533 : 65534;
    const auto folder = [](const std::string& path, mode_t mode) {
        ::mkdir(path.c_str(), 0700);
        ::chmod(path.c_str(), mode);
    };
    folder(t + "/W", 01777); // like /tmp
    folder(t + "/W/mine", 0755);
    folder(t + "/N", 0777); // open to everyone, not sticky
    folder(t + "/N/mine", 0755);
    folder(t + "/P", 0755);
    ::symlink((t + "/W").c_str(), (t + "/link").c_str());
    // The other user's view needs a way there that is theirs: only root can give it.
    const bool root = ::geteuid() == 0;
    const char* scratch = std::getenv("SW_TEST_SCRATCH");
    const LentFolder way(root && scratch ? scratch : "", other);
    if (root) {
        folder(t + "/W/theirs", 0755);
        ASSERT_EQ(::chown((t + "/W/theirs").c_str(), other, other), 0);
        ASSERT_EQ(::chown(t.c_str(), other, other), 0);
    }
    struct Case {
        const char* path;
        bool asOther;
        bool expected;
    };
    const Case cases[] = {
        {"/P/Data", false, false},
        {"/W/mine/Data", false, false},
        {"/W/missing/Data", false, false},
        {"/P/Data", true, false},
        {"/W/mine/Data", true, true},
        {"/W/missing/Data", true, true},
        {"/W", true, true},
        {"/N/mine/Data", true, true},
        {"/link/mine/Data", true, true},
        {"/W/theirs/Data", true, false},
    };
    for (const Case& c : cases) {
        if (c.asOther && !root)
            continue;
        EXPECT_EQ(Paths::isInFolderOfOthers(t + c.path, c.asOther ? other : me), c.expected)
            << c.path << (c.asOther ? " as another user" : "");
    }
}

} // namespace
