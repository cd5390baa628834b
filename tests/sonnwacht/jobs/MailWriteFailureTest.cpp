// Job 1 when a write of a day's files fails (a failing disk, a full one): the job stops at the
// first failure with one message that names the cause and the folder, the day is not entered,
// its mail and the later ones stay unread, and nothing that was there is lost; once the fault is
// gone the next run leaves what an uninterrupted run leaves. The writes fail through the batch's
// test seam as the system would fail them.
#include "MailAccessFixture.h"

#include "CKel_Standard1.h"
#include "ProjectJournal.h"
#include "platform/AtomicFileBatch.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"

#include <cerrno>
#include <map>

namespace {

using Fault = platform::AtomicFileBatch::WriteFault;
using Snapshot = std::map<std::string, std::string>;

const std::string kDone = "Tagesfiles wurden aktualisiert!";

struct WriteFailureCase {
    const char* name;
    Fault::Operation operation;
    const char* where; // below the project folder: the failing file, or a folder for all below it
    int nth;           // where empty: the failing write counted from the job's start
    int error;
    int failingDay;     // of December 2005; the mails of 9 and 10 December are unread
    const char* folder; // the folder the message names, below the project folder
    const char* cause;
    bool beforeTheJob = false; // the project cannot take a change: the job does not start
};

std::string failureMessage(const platform::DateTime& day, const std::string& folder, const std::string& cause)
{
    std::string longDate;
    CKel_Standard1::FormatDateLong(day, longDate);
    return "Fehler!\n\nDie Tagesfiles vom\n\n\t" + longDate + "\n\nkonnten nicht gespeichert werden.\n\nOrdner: "
           + folder + "\nGrund: " + cause
           + ".\n\nDer Tag wurde nicht eingetragen; seine Mail bleibt ungelesen und wird beim nächsten "
             "Aktualisieren wieder gelesen.";
}

// The recovery that runs before every job finds the project folder cannot be made durable.
std::string startMessage(const std::string& project, const std::string& folder, const std::string& cause)
{
    return "Fehler!\n\nIm Projekt\n\n" + project + "\n\nkann nichts sicher gespeichert werden.\n\nOrdner: " + folder
        + "\nGrund: " + cause + ".\n\nEs wurde nichts geändert.";
}

const char* const kIo = "Ein-/Ausgabefehler";
const char* const kFull = "Auf dem Datenträger ist kein Speicherplatz mehr verfügbar";
const char* const kReadOnly = "Der Datenträger ist nur lesbar eingebunden";

} // namespace

// Two days mailed, the job run once without any fault, and everything as before that run again:
// the run under the fault then starts from the same state.
class MailWriteFixture : public MailAccessFixture {
protected:
    void TearDown() override
    {
        platform::AtomicFileBatch::setWriteFaultForTesting({});
        MailAccessFixture::TearDown();
    }
    void deliverTwoDays()
    {
        deliverDay(platform::DateTime(2005, 12, 9));
        deliverDay(platform::DateTime(2005, 12, 10));
    }
    // The project's files after an uninterrupted run; the files before it are back.
    Snapshot runUninterrupted(const Snapshot& before)
    {
        SonnwachtContext::project().DateFirstTagesfiles = platform::DateTime(2005, 12, 9);
        deliverTwoDays();
        runJob();
        EXPECT_EQ(messages(), std::vector<std::string>{kDone});
        const Snapshot uninterrupted = m_project.snapshot();
        m_project.restore(before);
        emptyMaildir();
        m_boxes->clear();
        deliverTwoDays();
        return uninterrupted;
    }
    // As the job runner starts every job: after the recovery of the project's journal.
    void runJobUnder(const Fault& fault)
    {
        platform::AtomicFileBatch::setWriteFaultForTesting(fault);
        if (ProjectJournal::Recover())
            runJob();
        platform::AtomicFileBatch::setWriteFaultForTesting({});
    }
};

class MailWriteFailure : public MailWriteFixture, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(MailWriteFailure, TheJobStopsWithOneMessageAndTheRerunEndsAsAnUninterruptedRun)
{
    const WriteFailureCase& c = GetParam();
    const auto before = m_project.snapshot();
    const auto uninterrupted = runUninterrupted(before);

    Fault fault;
    fault.operation = c.operation;
    if (*c.where)
        fault.path = m_project.projectPath() + c.where;
    else if (c.nth == 0)
        fault.path = m_project.projectPath().substr(0, m_project.projectPath().size() - 1); // all of it
    fault.nth = c.nth;
    fault.error = c.error;
    runJobUnder(fault);

    const platform::DateTime failing(2005, 12, c.failingDay);
    std::string folder = m_project.projectPath() + c.folder;
    if (folder.back() == '/')
        folder.pop_back();
    const std::string name = folder.substr(folder.find_last_of('/') + 1);
    EXPECT_EQ(messages(), std::vector<std::string>{c.beforeTheJob ? startMessage(name, folder, c.cause)
                                                                  : failureMessage(failing, folder, c.cause)});
    EXPECT_EQ(unreadCount(), std::size_t(11 - c.failingDay));
    CErtragValues yields;
    for (int day = 9; day <= 10; ++day) {
        const platform::DateTime date(2005, 12, day);
        EXPECT_EQ(exists(CWrDataFile::PathOf(date)), day < c.failingDay) << day;
        EXPECT_EQ(CErtragFile::Read(date, &yields), day < c.failingDay) << day;
        EXPECT_EQ(exists(projectFile("Anomalie/2005/anomalie_kwr_#_2005_12_" + std::to_string(day) + ".txt")),
                  day < c.failingDay)
            << day;
    }
    // Nothing of the failed day, no temporary: what was there before, and the days before it.
    for (const auto& [file, bytes] : m_project.snapshot()) {
        const bool fromBefore = before.count(file) == 1 && before.at(file) == bytes;
        const bool fromUninterrupted = uninterrupted.count(file) == 1;
        EXPECT_TRUE(fromBefore || fromUninterrupted) << file;
    }

    m_boxes->clear();
    runJob();
    EXPECT_EQ(messages(), std::vector<std::string>{kDone});
    EXPECT_EQ(unreadCount(), 0u);
    expectDataFolderHolds(uninterrupted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailWriteFailure,
    ::testing::Values(
        WriteFailureCase{"EioOnTheAnomalyFile", Fault::Operation::Write, "Anomalie/2005/anomalie_kwr_#_2005_12_9.txt", 0,
                         EIO, 9, "Anomalie/2005", kIo},
        WriteFailureCase{"EioOnTheSecondDaysAnomalyFile", Fault::Operation::Write,
                         "Anomalie/2005/anomalie_kwr_#_2005_12_10.txt", 0, EIO, 10, "Anomalie/2005", kIo},
        WriteFailureCase{"EioOnTheDayYieldFile", Fault::Operation::Write, "Ertrag/2005/9_12_2005.yek", 0, EIO, 9,
                         "Ertrag/2005", kIo},
        WriteFailureCase{"EioSyncingTheInputFile", Fault::Operation::Sync, "SonnlogInput/2005/tag_xxx.txt", 0, EIO, 9,
                         "SonnlogInput/2005", kIo},
        WriteFailureCase{"FullDisk", Fault::Operation::Write, "", 0, ENOSPC, 9, "WrData/2005", kFull},
        // The day's batch writes the logger day file, the day-yield file and then "Result.zab".
        WriteFailureCase{"FullDiskAtResultZab", Fault::Operation::Write, "", 3, ENOSPC, 9, "", kFull},
        // The first sync of all: the project folder's, in the recovery before the job.
        WriteFailureCase{"FullDiskSyncingTheProjectFolderFirst", Fault::Operation::SyncFolder, "", 1, ENOSPC, 9, "",
                         kFull, true},
        // The project on a disk mounted read-only, with no journal: nothing to finish, so the job
        // starts, and stops at its first write, the list of temporaries in the project folder.
        WriteFailureCase{"ReadOnlyDiskWithoutAJournal", Fault::Operation::ReadOnlyDisk, "", 0, EROFS, 9, "", kReadOnly}),
    [](const ::testing::TestParamInfo<WriteFailureCase>& info) { return std::string(info.param.name); });

struct RolledForwardCase {
    const char* name;
    Fault::Operation operation;
    int nth; // counted from the recovery before the job, which syncs the project folder first
    int error;
};

class MailSingleFailedStep : public MailWriteFixture, public ::testing::WithParamInterface<RolledForwardCase> {};

// One rename or folder sync of a day's batch fails once: the batch is rolled forward at once and
// is complete, so the day counts as entered, its mail is read, and no failure is told.
TEST_P(MailSingleFailedStep, TheDayIsEnteredAndItsMailRead)
{
    const RolledForwardCase& c = GetParam();
    const auto uninterrupted = runUninterrupted(m_project.snapshot());
    Fault fault;
    fault.operation = c.operation;
    fault.nth = c.nth;
    fault.error = c.error;
    runJobUnder(fault);
    EXPECT_EQ(messages(), std::vector<std::string>{kDone});
    EXPECT_EQ(unreadCount(), 0u);
    expectDataFolderHolds(uninterrupted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailSingleFailedStep,
    ::testing::Values(RolledForwardCase{"TheDayYieldFilesRename", Fault::Operation::Rename, 2, EROFS},
                      RolledForwardCase{"TheJournalFoldersSync", Fault::Operation::SyncFolder, 2, EIO},
                      RolledForwardCase{"AFolderSyncAfterTheRenames", Fault::Operation::SyncFolder, 3, EIO}),
    [](const ::testing::TestParamInfo<RolledForwardCase>& info) { return std::string(info.param.name); });

// Mails that cannot be filed for their content are told once per run, however many searches
// meet them, and a day file of the wrong inverter count says how many the file holds.
TEST_F(MailAccessFixture, ARefusedMailIsToldOncePerRunWithTheFilesInverterCount)
{
    SonnwachtContext::project().DateFirstTagesfiles = platform::DateTime(2005, 12, 8);
    for (int day = 8; day <= 10; ++day) {
        auto files = dailyAttachments(platform::DateTime(2005, 12, day));
        files[0].second = withoutInverter23(files[0].second);
        deliver(makeMail("Tagesfiles", files));
    }
    // Each box names its mail's file and day: the same boxes come back at every run.
    const auto refusal = [](const std::string& file, const std::string& day) {
        return "Fehler!\nDie Projekteinstellung für die Anzahl der Wechselrichter ist 23.\n"
               "Die Wechselrichter-Datei enthält Daten von 22 Wechselrichtern.\n"
               "Die Einstellung stimmt nicht mit den Daten in der Wechselrichter-Datei überein.\n"
               "Bitte passen Sie die Projekteinstellung an.\n\n"
               "Die Wechselrichter-Datei \"" + file + "\" vom\n\n\t" + day
             + "\n\naus einer Mail mit Tagesfiles wurde deshalb nicht gespeichert.";
    };
    const std::vector<std::string> refusals = {refusal("int_051208.txt", "Do. 08.12.2005"),
                                               refusal("int_051209.txt", "Fr. 09.12.2005"),
                                               refusal("int_051210.txt", "Sa. 10.12.2005")};
    const std::string missing = "Achtung!\n\nFolgende Dateien konnten nicht ermittelt werden:\n\n"
                                "int_kwr_051210.txt\nint_kwr_051209.txt\nint_kwr_051208.txt\n";
    const std::vector<std::string> expected = {refusals[0], refusals[1], refusals[2], kDone, missing};
    // The unread search and the search of all mails each meet the three mails.
    runJob();
    EXPECT_EQ(messages(), expected);
    // The next run tells them once more: the user may have mended the project meanwhile.
    m_boxes->clear();
    runJob();
    EXPECT_EQ(messages(), expected);
}

// Logger mails under another subject than the project's: the list of missing days says so.
TEST_F(MailAccessFixture, UnreadMailsOfAnotherSubjectAreNamedWithTheMissingDays)
{
    SonnwachtContext::project().DateFirstTagesfiles = platform::DateTime(2005, 12, 9);
    SonnwachtContext::project().MailSubject = "Tagesfiles -- Meine PV-Anlage";
    const std::string missing = "Achtung!\n\nFolgende Dateien konnten nicht ermittelt werden:\n\n"
                                "int_kwr_051210.txt\nint_kwr_051209.txt\n";
    const struct {
        int mails;
        std::string hint;
    } cases[] = {
        {0, ""},
        {1, "\n1 ungelesene Mail hat einen anderen Betreff als \"Tagesfiles -- Meine PV-Anlage\", den das Projekt "
            "für Tagesfiles erwartet (Projekteinstellungen).\n"},
        {2, "\n2 ungelesene Mails haben einen anderen Betreff als \"Tagesfiles -- Meine PV-Anlage\", den das Projekt "
            "für Tagesfiles erwartet (Projekteinstellungen).\n"},
    };
    for (const auto& c : cases) {
        emptyMaildir();
        m_boxes->clear();
        for (int i = 0; i < c.mails; ++i)
            deliver(makeMail("Tagesfiles", dailyAttachments(platform::DateTime(2005, 12, 9 + i))));
        runJob();
        EXPECT_EQ(messages(), (std::vector<std::string>{kDone, missing + c.hint})) << c.mails;
        // The mails of the other subject stay unread.
        EXPECT_EQ(unreadCount(), std::size_t(c.mails));
    }
}

// Without a private temporary folder no attachment can be saved: the job says so once and stops,
// and every mail stays unread for the next run.
TEST_F(MailAccessFixture, WithoutAPrivateFolderTheJobStopsAndTheMailsStayUnread)
{
    SonnwachtContext::project().DateFirstTagesfiles = platform::DateTime(2005, 12, 9);
    deliverDay(platform::DateTime(2005, 12, 9));
    deliverDay(platform::DateTime(2005, 12, 10));
    // A file where the temporary folder should be: no folder can be made in it.
    DataTestProject::writeFile(path("kein-ordner"), "x");
    qputenv("TMPDIR", QByteArray::fromStdString(path("kein-ordner")));
    runJob();
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler!\n\nTagesfiles konnten nicht korrekt gespeichert werden."});
    EXPECT_EQ(unreadCount(), 2u);
    EXPECT_FALSE(exists(CWrDataFile::PathOf(platform::DateTime(2005, 12, 9))));
}
