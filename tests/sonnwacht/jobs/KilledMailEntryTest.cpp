// Job 1 killed while it files and enters a day: once the project's journal is recovered (as the
// next open of the project or the next job does) and the job has run again, the project holds
// byte for byte what an uninterrupted run leaves, and no temporary of any of the day's files
// (the anomaly and input files among them); the killed run's scratch folder is gone too. The same
// holds when the user moved the project's "Ertrag" to another disk and linked it back.
#include "MailAccessFixture.h"

#include "FreshChild.h"
#include "KeyEnvironment.h"
#include "KillPoint.h"
#include "ProjectJournal.h"

#include "platform/AtomicFileBatch.h"
#include "platform/JournalKey.h"
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Each day is entered in one journaled batch; the kill comes in the batch of this number
// (counted from 1 in the order the job enters the days).
int g_killBatch = 0;
int g_batches = 0;

void killInBatch(const char* step, int k)
{
    if (std::strcmp(step, "journal") == 0)
        ++g_batches;
    if (g_batches == g_killBatch)
        killAt(step, k);
}

struct BatchKill {
    int batch;
    KillPoint point;
    const char* name;
    bool linked = false; // "Ertrag" a link to a folder outside the data folder
};

std::string batchKillName(const ::testing::TestParamInfo<BatchKill>& info)
{
    return info.param.name;
}

} // namespace

class KilledMailEntryBase : public MailAccessFixture {
protected:
    // Scratch folders of the job and of the mail library in the private temporary folder.
    static int scratchFolders()
    {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(platform::Paths::privateTempFolder())) {
            const std::string name = entry.path().filename().string();
            n += name.rfind("tagesfiles-", 0) == 0 || name.rfind("postfach-", 0) == 0 ? 1 : 0;
        }
        return n;
    }
    // The ten daily mails, the latest day first: each earlier day then carries its yield
    // forward into the later days entered before it.
    void deliverTenDays()
    {
        for (int day = 10; day >= 1; --day)
            deliverDay(platform::DateTime(2005, 12, day));
    }

    // "Ertrag" moved to another disk and linked back, as a user may have set the project up.
    void moveErtragElsewhere()
    {
        m_elsewhere = path("other-disk/Ertrag");
        fs::create_directories(path("other-disk"));
        fs::rename(projectFile("Ertrag"), m_elsewhere);
        fs::create_directory_symlink(m_elsewhere, projectFile("Ertrag"));
    }
    // The data folder's files and those of the linked "Ertrag".
    std::map<std::string, std::string> snapshot() const
    {
        return DataTestProject::snapshotOf({m_project.dataFolder(), m_elsewhere});
    }
    void restore(const std::map<std::string, std::string>& files) const
    {
        DataTestProject::restoreIn({m_project.dataFolder(), m_elsewhere}, files);
    }
    // Every file as the uninterrupted run left it, and nothing more.
    void expectAsUninterrupted(const std::map<std::string, std::string>& uninterrupted) const
    {
        const auto after = snapshot();
        EXPECT_EQ(after.size(), uninterrupted.size());
        for (const auto& [path, bytes] : uninterrupted) {
            const auto found = after.find(path);
            ASSERT_NE(found, after.end()) << path;
            EXPECT_TRUE(found->second == bytes) << path;
        }
        for (const auto& [path, bytes] : after)
            EXPECT_EQ(uninterrupted.count(path), 1u) << "left over: " << path;
    }
    // The job stopped before anything changed, every mail unread, with one message naming the key
    // file and why it could not be used.
    void expectRefusedForWantOfKey(const std::map<std::string, std::string>& before, const std::string& file,
                                   const std::string& problem)
    {
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(unreadCount(), 10u);
        EXPECT_FALSE(ProjectJournal::IsLeftIn(SonnwachtContext::project().ProjectPath));
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].find("Schlüsseldatei: " + file + "\nGrund: " + problem + "."), std::string::npos)
            << messages()[0];
    }
    // The ten days entered by one uninterrupted run (its files kept in uninterrupted), then
    // everything as before it with the ten mails delivered again.
    void runUninterruptedThenStartAgain(std::map<std::string, std::string>& uninterrupted)
    {
        const auto before = snapshot();
        deliverTenDays();
        runJob();
        uninterrupted = snapshot();
        ASSERT_EQ(messages(), std::vector<std::string>{"Tagesfiles wurden aktualisiert!"});
        m_boxes->clear();
        restore(before);
        emptyMaildir();
        deliverTenDays();
    }

    std::string m_elsewhere;
};

class KilledMailEntry : public KilledMailEntryBase, public ::testing::WithParamInterface<BatchKill> {};

TEST_P(KilledMailEntry, TheJobRunAgainEndsAsAnUninterruptedRun)
{
    g_kill = GetParam().point;
    g_killBatch = GetParam().batch;
    g_batches = 0;
    if (FreshChild::isChild()) {
        // The job on the parent's project and mails, killed in the batch at the step.
        m_project.adoptDataFolder(FreshChild::value("data"));
        setUpMaildirProfile(kProfile, FreshChild::value("maildir"));
        // The parent's private temporary folder, where the next run looks for abandoned ones.
        qputenv("TMPDIR", QByteArray::fromStdString(FreshChild::value("tmp")));
        platform::AtomicFileBatch::setStepHookForTesting(&killInBatch);
        runJob();
        std::_Exit(0);
    }
    if (GetParam().linked)
        moveErtragElsewhere();
    std::map<std::string, std::string> uninterrupted;
    ASSERT_NO_FATAL_FAILURE(runUninterruptedThenStartAgain(uninterrupted));

    const FreshChild::Ending child =
        FreshChild::run({{"data", m_project.dataFolder()}, {"maildir", m_maildir}, {"tmp", path("tmp")}});
    EXPECT_TRUE(child.killedBy(SIGKILL)) << child.describe();
    EXPECT_EQ(scratchFolders(), 1) << "the killed run's attachments";
    // The mail of the day the kill interrupted and the later ones are still unread.
    EXPECT_EQ(unreadCount(), std::size_t(11 - GetParam().batch));

    EXPECT_TRUE(ProjectJournal::Recover());
    EXPECT_TRUE(messages().empty()) << messages()[0];
    runJob();
    expectAsUninterrupted(uninterrupted);
    EXPECT_EQ(scratchFolders(), 0);
}

// The sixth mail brings 5 December: its batch files the logger day file (1), replaces the
// day-yield file (2), carries the day into 6 to 10 December (3 to 7), replaces "Result.zab"
// (8) and files the anomaly file (9) and the input file "tag_xxx.txt" (10).
INSTANTIATE_TEST_SUITE_P(
    Points, KilledMailEntry,
    ::testing::Values(BatchKill{6, {"journal", 0}, "BeforeFiling"}, BatchKill{6, {"replaced", 1}, "AfterFiling"},
                      BatchKill{6, {"replaced", 2}, "AtTheDayYieldFile"},
                      BatchKill{6, {"replaced", 5}, "InTheCarryForward"},
                      BatchKill{6, {"replaced", 7}, "BeforeResultZab"},
                      BatchKill{6, {"replaced", 8}, "BeforeTheAnomalyFile"},
                      BatchKill{6, {"replaced", 9}, "BeforeTheInputFile"},
                      BatchKill{6, {"done", 0}, "BeforeTheJournalGoes"},
                      BatchKill{1, {"replaced", 1}, "AfterFilingTheFirstDay"},
                      BatchKill{6, {"journal", 0}, "BeforeFilingErtragLinked", true},
                      BatchKill{6, {"replaced", 2}, "AtTheDayYieldFileErtragLinked", true},
                      BatchKill{6, {"replaced", 5}, "InTheCarryForwardErtragLinked", true},
                      BatchKill{6, {"replaced", 7}, "BeforeResultZabErtragLinked", true},
                      BatchKill{6, {"replaced", 8}, "BeforeTheAnomalyFileErtragLinked", true},
                      BatchKill{1, {"replaced", 1}, "AfterFilingTheFirstDayErtragLinked", true}),
    batchKillName);

namespace {

// Where the test keeps the user's key: XDG_CONFIG_HOME is `config`; `scratch` is a folder for
// anything else a case makes.
struct KeyPlace {
    std::string config;
    std::string scratch;
    std::string file() const { return config + "/Sonnwacht/.journal-key"; }
};

void writePrivate(const std::string& path, const std::string& bytes, unsigned mode = 0600)
{
    DataTestProject::writeFile(path, bytes);
    fs::permissions(path, fs::perms(mode));
}

std::string keyOf(const KeyPlace& place)
{
    return DataTestProject::readFile(place.file());
}

// The key file taken away, and put back as it was.
void replaceKey(const KeyPlace& place, void (*make)(const std::string& file))
{
    fs::remove(place.file());
    make(place.file());
}

struct KeyChange {
    const char* name;
    // Changes the key (or where it is looked for) after the kill; gives the key file the
    // message is to name.
    std::string (*change)(const KeyPlace& place, const std::string& key);
    const char* problem; // in the message; empty: the journal is finished at once
};

const KeyChange kKeyChanges[] = {
    {"KeyDeleted",
     [](const KeyPlace& p, const std::string&) {
         fs::remove(p.file());
         return p.file();
     },
     "ist nicht verwendbar: Die Datei fehlt."},
    {"KeyALinkToTheSameKey",
     [](const KeyPlace& p, const std::string&) {
         fs::create_directories(p.scratch + "/dotfiles");
         fs::rename(p.file(), p.scratch + "/dotfiles/journal-key");
         fs::create_symlink(p.scratch + "/dotfiles/journal-key", p.file());
         return p.file();
     },
     ""},
    {"KeyReadableByOthers",
     [](const KeyPlace& p, const std::string&) {
         fs::permissions(p.file(), fs::perms(0644));
         fs::permissions(p.config + "/Sonnwacht", fs::perms(0755));
         return p.file();
     },
     ""},
    {"ConfigHomeChanged",
     [](const KeyPlace& p, const std::string&) {
         qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(p.scratch + "/config"));
         return p.scratch + "/config/Sonnwacht/.journal-key";
     },
     "ist nicht verwendbar: Die Datei fehlt."},
    {"HomeChanged",
     [](const KeyPlace& p, const std::string&) {
         qunsetenv("XDG_CONFIG_HOME");
         qputenv("HOME", QByteArray::fromStdString(p.scratch + "/home"));
         return p.scratch + "/home/.config/Sonnwacht/.journal-key";
     },
     "ist nicht verwendbar: Die Datei fehlt."},
    {"KeyReplacedByAnother",
     [](const KeyPlace& p, const std::string&) {
         replaceKey(p, [](const std::string& f) { writePrivate(f, std::string(64, 'e')); });
         return p.file();
     },
     "enthält einen anderen Schlüssel."},
    {"KeyEmpty",
     [](const KeyPlace& p, const std::string&) {
         replaceKey(p, [](const std::string& f) { writePrivate(f, ""); });
         return p.file();
     },
     "ist nicht verwendbar: Die Datei ist leer."},
    {"KeyOfTheWrongLength",
     [](const KeyPlace& p, const std::string& key) {
         writePrivate(p.file(), key.substr(0, 63));
         return p.file();
     },
     "ist nicht verwendbar: Die Datei enthält keinen gültigen Schlüssel (64 Hexadezimalziffern)."},
    {"KeyAFifo",
     [](const KeyPlace& p, const std::string&) {
         replaceKey(p, [](const std::string& f) { ::mkfifo(f.c_str(), 0600); });
         return p.file();
     },
     "ist nicht verwendbar: Dort steht keine gewöhnliche Datei."},
    // Run as root (as in CI) to get a file of another user.
    {"KeyOfAnotherUser",
     [](const KeyPlace& p, const std::string&) {
         EXPECT_EQ(::chown(p.file().c_str(), 65534, 65534), 0) << "run as root";
         return p.file();
     },
     "ist nicht verwendbar: Die Datei gehört einem anderen Benutzer."},
};

void PrintTo(const KeyChange& change, std::ostream* out)
{
    *out << change.name;
}

} // namespace

class KilledMailEntryKey : public KilledMailEntryBase, public ::testing::WithParamInterface<KeyChange> {};

// A day entered through the linked "Ertrag" killed in the carry-forward of its batch, then the
// user's key not what sealed the journal when the project is opened again: a key that still is the
// same (behind a link, or once made private) finishes the day; for any other the project stays
// closed, the journal waits untouched and the message names the key file and what is wrong with
// it. Once the key is back, the open finishes the day; either way the job run again leaves what an
// uninterrupted run leaves, with no temporary in the other folder.
TEST_P(KilledMailEntryKey, TheDayIsFinishedOrWaitsForItsKey)
{
    const KeyChange& c = GetParam();
    g_kill = {"replaced", 5};
    g_killBatch = 6;
    g_batches = 0;
    if (FreshChild::isChild()) {
        m_project.adoptDataFolder(FreshChild::value("data"));
        setUpMaildirProfile(kProfile, FreshChild::value("maildir"));
        qputenv("TMPDIR", QByteArray::fromStdString(FreshChild::value("tmp")));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(FreshChild::value("config")));
        platform::AtomicFileBatch::setStepHookForTesting(&killInBatch);
        runJob();
        std::_Exit(0);
    }
    const KeyEnvironment environment;
    const KeyPlace place{path("config"), path("key-scratch")};
    fs::create_directories(place.scratch);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(place.config));
    moveErtragElsewhere();
    std::map<std::string, std::string> uninterrupted;
    ASSERT_NO_FATAL_FAILURE(runUninterruptedThenStartAgain(uninterrupted));
    const std::string key = keyOf(place);
    ASSERT_EQ(key.size(), 64u);

    const FreshChild::Ending child = FreshChild::run(
        {{"data", m_project.dataFolder()}, {"maildir", m_maildir}, {"tmp", path("tmp")}, {"config", place.config}});
    ASSERT_TRUE(child.killedBy(SIGKILL)) << child.describe();
    const std::string journal = DataTestProject::readFile(ProjectJournal::Path());
    ASSERT_NE(journal.find("\nS\t"), std::string::npos) << "sealed: it acts through the link";
    const auto killed = snapshot();

    const std::string keyFile = c.change(place, key);
    if (*c.problem) {
        EXPECT_FALSE(ProjectJournal::Recover());
        EXPECT_EQ(snapshot(), killed) << "nothing done, the journal kept where it is";
        ASSERT_EQ(messages().size(), 1u);
        const std::string text = messages()[0];
        EXPECT_NE(text.find("Die Schlüsseldatei\n\n" + keyFile + "\n\n" + c.problem), std::string::npos) << text;
        EXPECT_NE(text.find("bleibt unter\n\n" + ProjectJournal::Path()), std::string::npos) << text;
        // Asked again, it still waits, and no fresh key has taken the lost one's place.
        m_boxes->clear();
        EXPECT_FALSE(ProjectJournal::Recover());
        EXPECT_EQ(snapshot(), killed);
        if (std::string(c.problem).find("fehlt") != std::string::npos) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(keyFile)));
        }

        // The key put back where it was.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(place.config));
        fs::remove(place.file());
        writePrivate(place.file(), key);
        m_boxes->clear();
    }
    EXPECT_TRUE(ProjectJournal::Recover());
    EXPECT_TRUE(messages().empty()) << messages()[0];
    EXPECT_FALSE(ProjectJournal::IsLeftIn(SonnwachtContext::project().ProjectPath));
    struct stat info {};
    ASSERT_EQ(::stat(place.file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    runJob();
    expectAsUninterrupted(uninterrupted);
    EXPECT_EQ(scratchFolders(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, KilledMailEntryKey, ::testing::ValuesIn(kKeyChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// With no usable key from the start, the job writes nothing through the linked "Ertrag": it stops
// before anything changes, with one message naming the key file and why it cannot be used, and
// every mail stays unread. With "Ertrag" inside the project the same key is never wanted.
TEST_F(KilledMailEntryBase, WithoutAUsableKeyNothingIsWrittenThroughTheLink)
{
    const KeyEnvironment environment;
    const std::string config = path("config");
    const std::string file = config + "/Sonnwacht/.journal-key";
    const struct {
        const char* what;
        void (*make)(const std::string& config, const std::string& file);
        std::string problem;
    } cases[] = {
        {"no folder can be made for it",
         [](const std::string& c, const std::string&) { DataTestProject::writeFile(c, "a file"); },
         "Der Ordner der Datei ist nicht zugänglich: Ein Teil des Pfades ist kein Ordner"},
        {"a FIFO",
         [](const std::string& c, const std::string& f) {
             fs::create_directories(c + "/Sonnwacht");
             ::mkfifo(f.c_str(), 0600);
         },
         "Dort steht keine gewöhnliche Datei"},
        {"an empty file",
         [](const std::string& c, const std::string& f) {
             fs::create_directories(c + "/Sonnwacht");
             writePrivate(f, "");
         },
         "Die Datei ist leer"},
        {"another user's key",
         [](const std::string& c, const std::string& f) {
             fs::create_directories(c + "/Sonnwacht");
             writePrivate(f, std::string(64, 'a'));
             EXPECT_EQ(::chown(f.c_str(), 65534, 65534), 0) << "run as root";
         },
         "Die Datei gehört einem anderen Benutzer"},
        {"a link to a key readable by others",
         [](const std::string& c, const std::string& f) {
             fs::create_directories(c + "/Sonnwacht");
             writePrivate(c + "/shared-key", std::string(64, 'a'), 0644);
             fs::create_symlink(c + "/shared-key", f);
         },
         "Die Datei ist eine Verknüpfung auf eine Datei, die für andere Benutzer zugänglich ist"},
    };
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
    moveErtragElsewhere();
    const auto before = snapshot();
    deliverTenDays();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(config);
        c.make(config, file);
        m_boxes->clear();
        runJob();
        expectRefusedForWantOfKey(before, file, c.problem);
    }
}

// The key's placement failing as the system fails a write (through the batch's fault seam): its
// bytes once, or the sync of its folder, without which its name is not durable (a journal sealed
// with a key a crash took away would wait for it for ever). The job writes nothing through the
// link, and its one message names the key file with the cause the placement met, not a key
// looked for again afterwards. A key placed whose folder could not be synced stays at its name and
// seals the next run's journals once the folder syncs, never replaced by another.
TEST_F(KilledMailEntryBase, AKeyThatCannotBePlacedIsToldWithItsCause)
{
    using Operation = platform::AtomicFileBatch::WriteFault::Operation;
    const KeyEnvironment environment;
    const std::string config = path("config");
    const std::string folder = config + "/Sonnwacht";
    const std::string file = folder + "/.journal-key";
    const struct {
        const char* what;
        Operation operation;
        bool onTheFolder; // every sync of the key's folder fails; else the first write of all
        std::string problem;
        bool keyStays;
    } cases[] = {
        {"its bytes once", Operation::Write, false, "Die Datei fehlt und kann nicht angelegt werden: Ein-/Ausgabefehler",
         false},
        {"the sync of its folder", Operation::SyncFolder, true,
         "Der Ordner der Datei kann nicht sicher gespeichert werden: Ein-/Ausgabefehler", true},
    };
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
    moveErtragElsewhere();
    const auto before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(config);
        restore(before);
        emptyMaildir();
        deliverTenDays();
        m_boxes->clear();
        platform::AtomicFileBatch::WriteFault fault;
        fault.operation = c.operation;
        fault.path = c.onTheFolder ? folder : std::string();
        fault.nth = c.onTheFolder ? 0 : 1;
        fault.error = EIO;
        platform::AtomicFileBatch::setWriteFaultForTesting(fault);
        runJob();
        platform::AtomicFileBatch::setWriteFaultForTesting({});
        expectRefusedForWantOfKey(before, file, c.problem);
        ASSERT_EQ(fs::exists(fs::symlink_status(file)), c.keyStays);
        std::string placed;
        if (c.keyStays)
            placed = DataTestProject::readFile(file);

        m_boxes->clear();
        runJob();
        EXPECT_EQ(messages(), std::vector<std::string>{"Tagesfiles wurden aktualisiert!"});
        EXPECT_EQ(unreadCount(), 0u);
        if (c.keyStays) {
            EXPECT_EQ(DataTestProject::readFile(file), placed);
        }
    }
}
