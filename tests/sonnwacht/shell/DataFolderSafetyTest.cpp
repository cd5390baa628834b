// The per-user data folder never lands in a folder others may write to: without HOME the
// user's passwd entry names the home, and a data folder others could change is refused.
#include "sonnwacht/shell/DataFolderLocator.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable (nullptr: unsets it) for the lifetime of the guard.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const char* value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_previous = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentGuard()
    {
        if (m_previous)
            ::setenv(m_name, m_previous->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_previous;
};

} // namespace

TEST(DataFolderLocator, WithoutHomeTheUsersEntryNamesTheHome)
{
    const struct passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const std::string fromEntry = std::string(entry->pw_dir) + "/.local/share";
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/daten", "/home/anna", "/srv/daten"},
        {nullptr, "/home/anna", "/home/anna/.local/share"},
        {nullptr, nullptr, fromEntry},
        {"relativ", "", fromEntry},
    };
    for (const Case& c : cases) {
        EnvironmentGuard xdg("XDG_DATA_HOME", c.xdg);
        EnvironmentGuard home("HOME", c.home);
        EXPECT_EQ(DataFolderLocator::userDataHome(), c.expected) << (c.home ? c.home : "no HOME");
    }
}

// A folder like /tmp that is not the user's: as root one made here and given to another
// user, else /tmp itself.
TEST(DataFolderLocator, ADataFolderOthersCouldChangeIsRefused)
{
    QTemporaryDir dir;
    std::string shared = "/tmp";
    if (::geteuid() == 0) {
        shared = dir.path().toStdString() + "/tmp";
        ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
    }
    struct stat info {};
    ASSERT_EQ(::stat(shared.c_str(), &info), 0);
    ASSERT_TRUE((info.st_mode & S_IWOTH) && info.st_uid != ::getuid()) << shared;

    // The per-user folder below a shared folder, as it was without HOME.
    const std::string lost = shared + "/.local-" + std::to_string(::getpid()) + "/share";
    const DataFolderChoice perUser = DataFolderLocator::choose("/x", "/y", lost);
    EXPECT_EQ(perUser.dataFolder, "");
    EXPECT_EQ(perUser.notice, "Fehler!\n\nDer Datenordner\n\n" + lost
                                  + "/Sonnwacht/Data\n\nliegt in einem Ordner, in dem auch andere Benutzer schreiben "
                                    "dürfen, und wird nicht verwendet.");
    // A program folder there whose own folder is the user's is fine.
    const std::string mine = shared + "/mine-" + std::to_string(::getpid());
    ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
    const DataFolderChoice own = DataFolderLocator::choose(mine + "/Sonnwacht/bin", "/y", lost);
    ::rmdir(mine.c_str());
    EXPECT_EQ(own.dataFolder, mine + "/Sonnwacht/Data");
    EXPECT_EQ(own.notice, "");
}
