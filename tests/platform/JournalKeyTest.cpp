// The user's journal key: made once in its folder, private, the same for every later reader, and
// never taken from (or written over) anything else that stands in its place.
#include "platform/JournalKey.h"

#include "KeyEnvironment.h"

#include "platform/AtomicFileBatch.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

namespace {

unsigned modeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
}

void writeKey(const std::string& path, const std::string& key, unsigned mode)
{
    std::ofstream(path) << key;
    fs::permissions(path, fs::perms(mode));
}

} // namespace

// Each key file as it may be found: what is used (a private key of the user's, also through a
// link as dotfile managers place it; the user's own key readable by others once made private)
// and why anything else is not, named for the message.
TEST(JournalKey, EachKeyFileIsUsedOrRefusedWithItsReason)
{
    const std::string key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    const struct {
        const char* what;
        void (*make)(const std::string& folder, const std::string& key);
        const char* problem; // empty: the key is used
        unsigned modeAfter;  // of the file the key file is or leads to
    } cases[] = {
        {"the user's private key", [](const std::string& f, const std::string& k) { writeKey(f + "/.journal-key", k, 0600); }, "", 0600},
        {"the user's key readable by others", [](const std::string& f, const std::string& k) { writeKey(f + "/.journal-key", k, 0644); }, "", 0600},
        {"a link to a private key of the user's",
         [](const std::string& f, const std::string& k) {
             fs::create_directories(f + "/dotfiles");
             fs::permissions(f + "/dotfiles", fs::perms(0755));
             writeKey(f + "/dotfiles/journal-key", k, 0600);
             fs::create_symlink(f + "/dotfiles/journal-key", f + "/.journal-key");
         },
         "", 0600},
        {"a link to a key readable by others",
         [](const std::string& f, const std::string& k) {
             writeKey(f + "/shared-key", k, 0644);
             fs::create_symlink(f + "/shared-key", f + "/.journal-key");
         },
         "Die Datei ist eine Verknüpfung auf eine Datei, die für andere Benutzer zugänglich ist", 0644},
        {"a link into a folder others may write",
         [](const std::string& f, const std::string& k) {
             fs::create_directories(f + "/open");
             fs::permissions(f + "/open", fs::perms(0777));
             writeKey(f + "/open/journal-key", k, 0600);
             fs::create_symlink(f + "/open/journal-key", f + "/.journal-key");
         },
         "Die Datei ist eine Verknüpfung in einen Ordner, den andere Benutzer beschreiben dürfen", 0600},
        {"another user's key",
         [](const std::string& f, const std::string& k) {
             writeKey(f + "/.journal-key", k, 0600);
             ASSERT_EQ(::chown((f + "/.journal-key").c_str(), 65534, 65534), 0) << "run as root";
         },
         "Die Datei gehört einem anderen Benutzer", 0600},
        {"an empty file", [](const std::string& f, const std::string&) { writeKey(f + "/.journal-key", "", 0600); },
         "Die Datei ist leer", 0600},
        {"a key of the wrong length",
         [](const std::string& f, const std::string& k) { writeKey(f + "/.journal-key", k + "\n", 0600); },
         "Die Datei enthält keinen gültigen Schlüssel (64 Hexadezimalziffern)", 0600},
        {"a FIFO", [](const std::string& f, const std::string&) { ::mkfifo((f + "/.journal-key").c_str(), 0600); },
         "Dort steht keine gewöhnliche Datei", 0600},
        {"a link to a FIFO",
         [](const std::string& f, const std::string&) {
             ::mkfifo((f + "/fifo").c_str(), 0600);
             fs::create_symlink(f + "/fifo", f + "/.journal-key");
         },
         "Dort steht keine gewöhnliche Datei", 0600},
        {"a link that leads nowhere",
         [](const std::string& f, const std::string&) { fs::create_symlink(f + "/gone", f + "/.journal-key"); },
         "Die Datei kann nicht gelesen werden: Die Datei oder der Ordner ist nicht vorhanden", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        c.make(folder, key);
        for (const bool make : {false, true}) {
            const JournalKey::Found found = JournalKey::foundIn(folder, make);
            EXPECT_EQ(found.path, folder + "/.journal-key");
            EXPECT_EQ(found.problem, c.problem);
            EXPECT_EQ(found.key, *c.problem ? "" : key) << "never replaced by a fresh key";
        }
        EXPECT_EQ(modeOf(folder + "/.journal-key"), c.modeAfter);
    }
}

TEST(JournalKey, AMissingKeyIsMadeOnlyForSealing)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const JournalKey::Found checked = JournalKey::foundIn(folder, false);
    EXPECT_EQ(checked.key, "");
    EXPECT_EQ(checked.problem, "Die Datei fehlt");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/.journal-key")));
    const JournalKey::Found made = JournalKey::foundIn(folder, true);
    EXPECT_EQ(made.key.size(), 64u);
    EXPECT_EQ(JournalKey::foundIn(folder, false).key, made.key);
}

// The user's key in "$XDG_CONFIG_HOME/Sonnwacht": a folder and key others could read are made
// private (0700 and 0600) and the key stays the same, so that journals it sealed stay verifiable;
// checking never makes one, sealing does; another HOME's folder is another key.
TEST(JournalKey, TheUsersKeyAndItsFolderAreMadePrivate)
{
    QTemporaryDir dir;
    const std::string config = dir.path().toStdString() + "/config";
    const std::string folder = config + "/Sonnwacht";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0755));
    const std::string key(64, 'c');
    writeKey(folder + "/.journal-key", key, 0644);
    {
        KeyEnvironment home(config);
        const JournalKey::Found found = JournalKey::forSealing();
        EXPECT_EQ(found.key, key);
        EXPECT_EQ(found.path, folder + "/.journal-key");
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(folder + "/.journal-key"), 0600u);
        EXPECT_EQ(JournalKey::ofUser(), key);

        // Lost while the program runs: the key is read again, not kept from before.
        fs::remove(folder + "/.journal-key");
        EXPECT_EQ(JournalKey::forChecking().key, "");
        EXPECT_EQ(JournalKey::forChecking().problem, "Die Datei fehlt");
        EXPECT_FALSE(fs::exists(folder + "/.journal-key"));
        const std::string fresh = JournalKey::forSealing().key;
        EXPECT_EQ(fresh.size(), 64u);
        EXPECT_NE(fresh, key);
        EXPECT_EQ(JournalKey::forChecking().key, fresh);
    }
    {
        KeyEnvironment home(dir.path().toStdString() + "/other");
        EXPECT_EQ(JournalKey::forChecking().problem, "Die Datei fehlt");
        EXPECT_FALSE(fs::exists(dir.path().toStdString() + "/other/Sonnwacht/.journal-key"));
    }
}

// The placement of a fresh key failing, as the system fails a write (through the batch's fault
// seam): no key to seal with, and the cause said. Its bytes or their sync failing leave nothing at
// the key's name, and the next try makes a key. The sync of its folder failing (the key's name
// not durable: a journal sealed with it could outlive it) leaves the key at its name but gives
// none, also when it is asked again while the folder still cannot be synced; once it can, that very
// key seals, never a new one in its place.
struct FailedPlacement {
    const char* name;
    platform::AtomicFileBatch::WriteFault::Operation operation;
    bool folder;          // the fault on the key's folder, else on the key file
    const char* problem;
    bool keyStays;
};

class KeyPlacement : public ::testing::TestWithParam<FailedPlacement> {
protected:
    void TearDown() override { platform::AtomicFileBatch::setWriteFaultForTesting({}); }
};

TEST_P(KeyPlacement, FailingGivesNoKeyAndSaysWhy)
{
    const FailedPlacement& c = GetParam();
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/Sonnwacht";
    fs::create_directories(folder);
    const std::string file = folder + "/.journal-key";
    platform::AtomicFileBatch::WriteFault fault;
    fault.operation = c.operation;
    fault.path = c.folder ? folder : file;
    fault.error = EIO;
    platform::AtomicFileBatch::setWriteFaultForTesting(fault);

    const JournalKey::Found failed = JournalKey::foundIn(folder, true);
    EXPECT_EQ(failed.key, "");
    EXPECT_EQ(failed.path, file);
    EXPECT_EQ(failed.problem, c.problem);
    EXPECT_EQ(fs::exists(fs::symlink_status(file)), c.keyStays);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), c.keyStays ? 1 : 0)
        << "no scratch file left";
    std::string placed;
    if (c.keyStays) {
        std::ifstream(file) >> placed;
        EXPECT_EQ(JournalKey::foundIn(folder, true).problem, c.problem) << "still not durable";
        EXPECT_EQ(JournalKey::foundIn(folder, false).key, placed) << "read for checking as it stands";
    }

    platform::AtomicFileBatch::setWriteFaultForTesting({});
    const JournalKey::Found later = JournalKey::foundIn(folder, true);
    EXPECT_EQ(later.key.size(), 64u);
    EXPECT_EQ(later.problem, "");
    if (c.keyStays) {
        EXPECT_EQ(later.key, placed);
    }
}

using KeyWrite = platform::AtomicFileBatch::WriteFault::Operation;

INSTANTIATE_TEST_SUITE_P(Cases, KeyPlacement, ::testing::Values(
    FailedPlacement{"ItsBytes", KeyWrite::Write, false,
                    "Die Datei fehlt und kann nicht angelegt werden: Ein-/Ausgabefehler", false},
    FailedPlacement{"TheirSync", KeyWrite::Sync, false,
                    "Die Datei fehlt und kann nicht angelegt werden: Ein-/Ausgabefehler", false},
    FailedPlacement{"TheSyncOfItsFolder", KeyWrite::SyncFolder, true,
                    "Der Ordner der Datei kann nicht sicher gespeichert werden: Ein-/Ausgabefehler", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A key another program placed (or this one before its folder could be synced) seals only once
// its folder syncs; for checking it is read as it stands. Through the user's folder too, where the
// key read for checking is kept: sealing still syncs first.
TEST(JournalKey, AKeyFoundSealsOnlyOnceItsFolderSyncs)
{
    QTemporaryDir dir;
    const std::string config = dir.path().toStdString() + "/config";
    const std::string folder = config + "/Sonnwacht";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0700));
    const std::string key(64, 'd');
    writeKey(folder + "/.journal-key", key, 0600);
    KeyEnvironment home(config);
    platform::AtomicFileBatch::WriteFault fault;
    fault.operation = platform::AtomicFileBatch::WriteFault::Operation::SyncFolder;
    fault.path = folder;
    fault.error = ENOSPC;
    platform::AtomicFileBatch::setWriteFaultForTesting(fault);
    EXPECT_EQ(JournalKey::forChecking().key, key);
    const JournalKey::Found sealing = JournalKey::forSealing();
    platform::AtomicFileBatch::setWriteFaultForTesting({});
    EXPECT_EQ(sealing.key, "");
    EXPECT_EQ(sealing.problem,
              "Der Ordner der Datei kann nicht sicher gespeichert werden: Auf dem Datenträger ist kein Speicherplatz "
              "mehr verfügbar");
    EXPECT_EQ(JournalKey::forSealing().key, key);
}

TEST(JournalKey, TheIdentifierTellsKeysApart)
{
    const std::string a(64, '1');
    const std::string b(64, '2');
    EXPECT_EQ(JournalKey::idOf(a).size(), 16u);
    EXPECT_EQ(JournalKey::idOf(a), JournalKey::idOf(a));
    EXPECT_NE(JournalKey::idOf(a), JournalKey::idOf(b));
    EXPECT_EQ(JournalKey::idOf(""), "");
}
