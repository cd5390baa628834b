// The meter adjustment and its removal: the date checks, the readings, the files they change and
// that a failure or a kill leaves every file as it was or as the whole run leaves it.

#include "CMailAccess.h"
#include "CZaehleranpassung.h"
#include "FreshChild.h"
#include "KeyEnvironment.h"
#include "KillPoint.h"
#include "MeterProject.h"
#include "ProjectJournal.h"
#include "RecordingJobUi.h"
#include "StagedProjectFiles.h"

#include "ShownMessageBoxes.h"

#include "platform/AtomicFileBatch.h"
#include "platform/GuiMessageService.h"
#include "platform/ScriptedMessageService.h"
#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

namespace fs = std::filesystem;
using platform::DateTime;

namespace {

// Success text that RunInsertJob shows after a non-zero adjustment. Tests compare whole message
// lists against it, so it must match character for character.
const std::string kAdjusted = "Werte der Datenbank wurden erfolgreich an den tatsächlichen Stromzählerstand angepasst.";
// Shown before kAdjusted when the check after the first pass still finds the database off from the
// meter. It is only expected in MeterCheck when the offset exceeds one Wh.
const std::string kRepeat =
    "Ertrag-Dateien waren vor Stromzähleranpassung nicht aktuell. Stromzähleranpassung wird nochmals durchgeführt.";
// First line of every failure message. The write and permission failures add a blank line, then
// the folder and the cause.
const std::string kFailed = "Fehler bei der Stromzähleranpassung!";

// Keeps only the text of each recorded message, in the order shown, so tests can compare against
// plain string vectors.
std::vector<std::string> texts(platform::ScriptedMessageService& service)
{
    std::vector<std::string> result;
    for (const auto& shown : service.shown())
        result.push_back(shown.text);
    return result;
}

// Sets only the period and the difference, leaving ActualReading as the record's default. The
// difference defaults to 0.0, which is the case ADifferenceOfZeroOnlyRecordsTheDate and the
// symlink test rely on.
CZaehleranpassung period(const DateTime& start, const DateTime& end, double difference = 0.0)
{
    CZaehleranpassung record;
    record.StartDate = start;
    record.EndDate = end;
    record.Difference = difference;
    return record;
}

// Reads the logger file of one day and returns E_D_WR of the given inverter and row. A failed read
// is reported by EXPECT_TRUE, but the row is still taken from the fresh record.
double energy(const DateTime& day, int inverter, int row)
{
    auto record = std::make_unique<CWrDayData>();
    EXPECT_TRUE(CWrDataFile::Read(day, record.get()));
    return record->row(inverter, row).E_D_WR;
}

// One period, plus the single message expected from running CheckStartDate and then CheckEndDate.
struct DateCase {
    const char* name;
    DateTime start;
    DateTime end;
    const char* message; // "" when both checks pass
};

class DateChecks : public ::testing::TestWithParam<DateCase> {};

// Because of the &&, CheckEndDate runs only when the start check passes, so at most one message
// can appear per case.
TEST_P(DateChecks, GiveTheirMessagesInOrder)
{
    const DateCase& c = GetParam();
    // The date given here acts as today: the messages name 14.06.2007, the day before, as the last
    // data set.
    DataTestProject project(2, 900, DateTime(2007, 6, 15, 12, 0, 0));
    // Becomes the "first data set" date in the messages, printed as 01.01.2007.
    SonnwachtContext::project().DateFirstErtragfiles = DateTime(2007, 1, 1);
    platform::ScriptedMessageService::Guard messages;
    const CZaehleranpassung record = period(c.start, c.end);
    const bool passed = record.CheckStartDate() && record.CheckEndDate();
    EXPECT_EQ(passed, std::string(c.message).empty());
    const auto shown = texts(messages.service());
    if (passed)
        EXPECT_TRUE(shown.empty());
    else
        EXPECT_EQ(shown, std::vector<std::string>{c.message});
}

// EndBeforeFirstYieldFile shows that the start check already compares against the end date. Start
// 01.01.2007 is not before the first data set, but it is after the end 31.12.2006, so the start
// check's "nach Enddatum" message wins. Passing shows that an end on the last data set (14 June)
// is accepted.
INSTANTIATE_TEST_SUITE_P(Cases, DateChecks, ::testing::Values(
    DateCase{"StartBeforeFirstYieldFile", DateTime(2006, 12, 31), DateTime(2007, 6, 1),
             "Fehler!\n\nStartdatum liegt vor Datum des ersten Datensatzes vom 01.01.2007."},
    DateCase{"StartOnToday", DateTime(2007, 6, 15), DateTime(2007, 6, 15),
             "Fehler!\n\nStartdatum liegt nach Datum des letzten Datensatzes vom 14.06.2007."},
    DateCase{"StartAfterEnd", DateTime(2007, 6, 10), DateTime(2007, 6, 5),
             "Fehler!\n\nStartdatum liegt nach Enddatum."},
    DateCase{"EndBeforeFirstYieldFile", DateTime(2007, 1, 1), DateTime(2006, 12, 31),
             "Fehler!\n\nStartdatum liegt nach Enddatum."},
    DateCase{"EndOnToday", DateTime(2007, 6, 1), DateTime(2007, 6, 15),
             "Fehler!\n\nEnddatum liegt nach Datum des letzten Datensatzes vom 14.06.2007."},
    DateCase{"Passing", DateTime(2007, 4, 1), DateTime(2007, 6, 14), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// CheckEndDate on its own: the three failing periods give its three messages in order. These are
// before the first data set, after the last one, and before the start, the last in the end check's
// own wording.
TEST(DateChecksOfTheEndDate, GiveTheirMessagesInOrder)
{
    DataTestProject project(2, 900, DateTime(2007, 6, 15, 12, 0, 0));
    SonnwachtContext::project().DateFirstErtragfiles = DateTime(2007, 1, 1);
    platform::ScriptedMessageService::Guard messages;
    EXPECT_FALSE(period(DateTime(2006, 12, 1), DateTime(2006, 12, 31)).CheckEndDate());
    EXPECT_FALSE(period(DateTime(2007, 6, 1), DateTime(2007, 6, 20)).CheckEndDate());
    EXPECT_FALSE(period(DateTime(2007, 6, 10), DateTime(2007, 6, 5)).CheckEndDate());
    EXPECT_EQ(texts(messages.service()),
              (std::vector<std::string>{"Fehler!\n\nEnddatum liegt vor Datum des ersten Datensatzes vom 01.01.2007.",
                                        "Fehler!\n\nEnddatum liegt nach Datum des letzten Datensatzes vom 14.06.2007.",
                                        "Fehler!\n\nEnddatum liegt vor Startdatum."}));
}

// The proposed adjustment starts the day after the last adjustment (31 March gives 1 April). Both
// proposals end the day before today (14 June), and the removal starts at DateFirstTagesfiles.
TEST(ProposedPeriods, FollowTheLastAdjustmentAndTheFirstDailyFile)
{
    DataTestProject project(2, 900, DateTime(2007, 6, 15, 12, 0, 0));
    SonnwachtContext::project().DatumLetzteZaehlerAnpassung = DateTime(2007, 3, 31);
    SonnwachtContext::project().DateFirstTagesfiles = DateTime(2004, 5, 1);
    const CZaehleranpassung adjustment = CZaehleranpassung::ProposedAdjustment();
    EXPECT_EQ(adjustment.StartDate, DateTime(2007, 4, 1));
    EXPECT_EQ(adjustment.EndDate, DateTime(2007, 6, 14));
    const CZaehleranpassung removal = CZaehleranpassung::ProposedRemoval();
    EXPECT_EQ(removal.StartDate, DateTime(2004, 5, 1));
    EXPECT_EQ(removal.EndDate, DateTime(2007, 6, 14));
}

// ParseReading trims blanks and takes either a comma or a point as the decimal separator. It
// refuses a mix of both, empty or blank input, text, trailing text, nan and a value out of range
// such as 1e999.
TEST(Readings, TypedReadingsAreOneNumberWithACommaOrAPoint)
{
    double kWh = -1.0;
    EXPECT_TRUE(CZaehleranpassung::ParseReading(" 12345,678 ", kWh));
    EXPECT_DOUBLE_EQ(kWh, 12345.678);
    EXPECT_TRUE(CZaehleranpassung::ParseReading("-3.5", kWh));
    EXPECT_DOUBLE_EQ(kWh, -3.5);
    for (const char* refused : {"12.345,6", "", "   ", "abc", "12abc", "nan", "1e999"})
        EXPECT_FALSE(CZaehleranpassung::ParseReading(refused, kWh)) << refused;
    // FormatKWh writes the comma back as the decimal separator.
    EXPECT_EQ(CZaehleranpassung::FormatKWh(12345.678), "12345,678");
}

// The reading sums, for every year up to the date, the year values of both inverters from that
// year's latest yield file on or before the date.
TEST(DatabaseReading, TakesEachYearsLastFileOnePerYearAndTheMeterOffsets)
{
    DataTestProject project(2, 900, DateTime(2006, 2, 1, 12, 0, 0));
    CProjectParameters& parameters = SonnwachtContext::project();
    parameters.DateFirstErtragfiles = DateTime(2005, 1, 1);
    // An ASSERT inside this void lambda only returns from the lambda; the test itself goes on.
    auto write = [](const DateTime& day, double first, double second) {
        CErtragValues values;
        values.YearValues[0] = first;
        values.YearValues[1] = second;
        ASSERT_TRUE(CErtragFile::Write(day, &values));
    };
    write(DateTime(2005, 12, 29), 1.0, 2.0);
    write(DateTime(2005, 12, 30), 1000.0, 2000.0);
    write(DateTime(2006, 1, 1), 10.0, 20.0);
    // 2005 takes its 30 December file (1000 + 2000 = 3000) and ignores 29 December; 2006 takes 1
    // January (10 + 20 = 30), for a total of 3030.
    EXPECT_DOUBLE_EQ(CZaehleranpassung::GetDatabaseMeterReading(DateTime(2006, 1, 20)), 3030.0);
    // A date inside a year counts its files up to the date only.
    EXPECT_DOUBLE_EQ(CZaehleranpassung::GetDatabaseMeterReading(DateTime(2005, 12, 29)), 3.0);
    // The offsets count in thousands of the summed values: 3030 - 2.0×1000 + 0.5×1000 = 1530.
    parameters.GesamtwertZaehlerAlt = 2.0;
    parameters.EinbauwertZaehlerNeu = 0.5;
    EXPECT_DOUBLE_EQ(CZaehleranpassung::GetDatabaseMeterReading(DateTime(2006, 1, 20)), 3030.0 - 2000.0 + 500.0);
}

// Each test gets a fresh MeterProject and a RecordingJobUi that the jobs report to.
class MeterAdjustment : public ::testing::Test {
protected:
    MeterProject project;
    RecordingJobUi ui;

    // Lists only the direct entries of Projekte, to prove that no extra file stays beside the
    // project file and folder.
    static std::set<std::string> projectsFolderEntries()
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(SonnwachtContext::dataFolder() + "/Projekte"))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// The rule both the mail job and the adjustment list missing files by: 42 names at most, then
// "...weitere..." once the 42nd is listed, whether more follow or not.
TEST(MissingFilesList, ListsAtMost42NamesAndThenSaysThereAreMore)
{
    // Each case gives the number of names passed in, how many of them the text lists, and whether
    // the note follows.
    const struct {
        std::size_t names;
        std::size_t listed;
        bool more;
    } cases[] = {{1, 1, false}, {41, 41, false}, {42, 42, true}, {43, 42, true}, {50, 42, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < c.names; ++i)
            names.push_back("int_kwr_" + std::to_string(100000 + i) + ".txt");
        const std::string text = CMailAccess::MissingFilesText(names);
        const std::string intro = "Achtung!\n\nFolgende Dateien konnten nicht ermittelt werden:\n\n";
        // rfind at position 0 checks that the text starts with the intro.
        ASSERT_EQ(text.rfind(intro, 0), 0u);
        std::string expected = intro;
        for (std::size_t i = 0; i < c.listed; ++i)
            expected += names[i] + "\n";
        if (c.more)
            expected += "...weitere...\n";
        EXPECT_EQ(text, expected);
    }
}

// The listing runs from the latest day backwards, so the 42nd name is 20 April, directly followed
// by the note.
TEST_F(MeterAdjustment, Exactly42MissingFilesAreListedWithTheNoteThatThereAreMore)
{
    // 20 April to 31 May 2007: 42 days without a logger file.
    SonnwachtContext::project().DateFirstTagesfiles = DateTime(2007, 4, 20);
    SonnwachtContext::project().DateFirstErtragfiles = DateTime(2007, 4, 20);
    platform::ScriptedMessageService::Guard messages;
    // The period itself is not what fails: the check also covers days before it, back to
    // DateFirstTagesfiles.
    EXPECT_FALSE(period(DateTime(2007, 6, 1), DateTime(2007, 6, 10), 20000.0).DoAdjustment(ui));
    const auto shown = texts(messages.service());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("\nint_kwr_070420.txt\n...weitere...\n\nAktualisieren Sie zunächst die Tagesfiles.\n"),
              std::string::npos) << shown[0];
}

// The project file may be read-only, meet a full disk or be gone: the adjustment still goes
// through, and the user learns that its date could not be stored, and why.
struct UndatedCase {
    const char* name;
    // Acts on the project file's path before the job runs.
    void (*spoil)(const std::string& file);
    const char* cause; // the lines after the warning
};

class UndatedProjectFile : public MeterAdjustment, public ::testing::WithParamInterface<UndatedCase> {
protected:
    // Clears the injected fault even when a test stops early, so it cannot reach later tests.
    void TearDown() override { platform::AtomicFileBatch::setWriteFaultForTesting({}); }
};

TEST_P(UndatedProjectFile, TheAdjustmentGoesThroughAndTheWarningSaysWhy)
{
    const std::string file = project.projectFile();
    // Read before spoiling so that an untouched file can be compared byte for byte afterwards.
    const std::string before = DataTestProject::readFile(file);
    GetParam().spoil(file);
    // The Gone case removes the file; the later checks depend on whether it still exists.
    const bool there = fs::exists(file);
    platform::ScriptedMessageService::Guard messages;
    CZaehleranpassung record = period(DateTime(2007, 6, 1), DateTime(2007, 6, 10), 20000.0);
    // Twenty kWh above the database reading (in Wh, hence /1000), so the difference of 20000 Wh
    // agrees with the reading.
    record.ActualReading = 20.0 + CZaehleranpassung::GetDatabaseMeterReading(record.EndDate) / 1000.0;
    // The job returns false here only because the date could not be stored; the values are still
    // adjusted, as the check below proves.
    EXPECT_FALSE(record.RunInsertJob(ui));
    // Cleared before any further reads and writes of the test.
    platform::AtomicFileBatch::setWriteFaultForTesting({});
    EXPECT_EQ(texts(messages.service()),
              (std::vector<std::string>{kAdjusted, "Achtung!\n\nDas Enddatum der Stromzähleranpassung (10.06.2007) "
                                                   "konnte nicht in der Projektdatei\n\n"
                                                   + file + "\n\ngespeichert werden.\n\n" + GetParam().cause}));
    // 20000 Wh over 10 days and 2 inverters gives 1000 per day and inverter.
    EXPECT_DOUBLE_EQ(energy(DateTime(2007, 6, 5), 0, 39), 1000.0);
    EXPECT_EQ(fs::exists(file), there);
    if (there) {
        EXPECT_EQ(DataTestProject::readFile(file), before);
        // Gives back the owner write permission that the ReadOnly case took away.
        fs::permissions(file, fs::perms::owner_write, std::filesystem::perm_options::add);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UndatedProjectFile, ::testing::Values(
    UndatedCase{"ReadOnly",
                [](const std::string& file) {
                    // Replaces all permission bits, leaving the file read-only for everyone.
                    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
                },
                "Grund: Keine Berechtigung."},
    UndatedCase{"FullDisk",
                [](const std::string& file) {
                    // Only the path and the error are set; the operation keeps its default.
                    platform::AtomicFileBatch::WriteFault fault;
                    fault.path = file;
                    fault.error = ENOSPC;
                    platform::AtomicFileBatch::setWriteFaultForTesting(fault);
                },
                "Grund: Auf dem Datenträger ist kein Speicherplatz mehr verfügbar."},
    UndatedCase{"Gone", [](const std::string& file) { fs::remove(file); },
                "Grund: Die Projektdatei konnte nicht gelesen werden."}),
    [](const auto& info) { return std::string(info.param.name); });

// The warning as the real message box shows it; the screenshot lands beside the test program
// (and in SONNWACHT_SCREENSHOT_DIR when set).
TEST_F(MeterAdjustment, TheWarningAboutTheUnstoredDateIsLegible)
{
    // The same read-only project file as the ReadOnly case, this time with real message boxes.
    const std::string file = project.projectFile();
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    CZaehleranpassung record = period(DateTime(2007, 6, 1), DateTime(2007, 6, 10), 20000.0);
    record.ActualReading = 20.0 + CZaehleranpassung::GetDatabaseMeterReading(record.EndDate) / 1000.0;
    const ShownBoxes shown = runShowingBoxes([&] { EXPECT_FALSE(record.RunInsertJob(ui)); },
                                             "sonnwacht_zaehleranpassung_datum.png", "Achtung!");
    // Write permission comes back before the assertions.
    fs::permissions(file, fs::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_TRUE(shown.saved);
    EXPECT_TRUE(shown.fitsTheScreen);
    // The shown text must end with the cause, so the reason line is the last thing the box shows.
    EXPECT_TRUE(shown.text.endsWith("\n\nGrund: Keine Berechtigung.")) << shown.text.toStdString();
}

// Whatever stands at the names an earlier version used for its scratch copy of the project
// file is never followed.
TEST_F(MeterAdjustment, TheProjectFilesNewDateNeedsNoScratchFile)
{
    const std::string projects = SonnwachtContext::dataFolder() + "/Projekte";
    const std::string victim = SonnwachtContext::dataFolder() + "/victim.txt";
    DataTestProject::writeFile(victim, "unberührt");
    // A symbolic link at that name points to a file outside Projekte; writing through it would
    // change victim.txt.
    fs::create_symlink(victim, projects + "/.Testanlage.xmk.adjust");
    platform::ScriptedMessageService::Guard messages;
    // With the default difference of zero only the date is recorded, and the job still reports
    // success.
    EXPECT_TRUE(period(DateTime(2007, 6, 1), DateTime(2007, 6, 10)).RunInsertJob(ui));
    EXPECT_EQ(DataTestProject::readFile(victim), "unberührt");
    EXPECT_NE(DataTestProject::readFile(project.projectFile()).find("<DatumLetzteZaehlerAnpassung>10.06.2007<"),
              std::string::npos);
    // The link is removed first, so the entry check sees only what the job left behind.
    fs::remove(projects + "/.Testanlage.xmk.adjust");
    EXPECT_EQ(projectsFolderEntries(), (std::set<std::string>{"Testanlage", "Testanlage.xmk"}));
}

TEST_F(MeterAdjustment, SpreadsTheDifferenceOverTheLastUsedRowOfEveryDayAndInverter)
{
    // Both signs run on the same files, because restore at the end of each pass brings back the
    // first snapshot.
    for (const double difference : {20000.0, -20000.0}) {
        const auto before = project.snapshot();
        platform::ScriptedMessageService::Guard messages;
        ASSERT_TRUE(period(DateTime(2007, 6, 1), DateTime(2007, 6, 10), difference).DoAdjustment(ui));
        EXPECT_TRUE(texts(messages.service()).empty());
        for (DateTime day(2007, 6, 1); day <= DateTime(2007, 6, 10); day = day.addDays(1)) {
            // 20000 / (10 days × 2 inverters) = 1000 for each inverter's row 39. With -20000 the
            // result is -1000.
            EXPECT_DOUBLE_EQ(energy(day, 0, 39), difference / 20.0);
            EXPECT_DOUBLE_EQ(energy(day, 1, 39), difference / 20.0);
            // Row 38 keeps its value, so only row 39 carries the difference.
            EXPECT_DOUBLE_EQ(energy(day, 1, 38), 20.0);
        }
        // Every day-yield file from the first adjusted day on moved; the days after the period
        // only by their month and year values.
        CErtragValues last;
        ASSERT_TRUE(CErtragFile::Read(DateTime(2007, 6, 14), &last));
        // The day value of a day after the period is unchanged.
        EXPECT_DOUBLE_EQ(last.DayValues[0], 390.0);
        // Fourteen days of 390 plus inverter 0's half of the difference: 5460 + 10000 = 15460 for
        // +20000.
        EXPECT_DOUBLE_EQ(last.YearValues[0], 390.0 * 14 + difference / 2);
        // The logger file of the first day after the period is byte for byte unchanged.
        EXPECT_EQ(project.snapshot().at(CWrDataFile::PathOf(DateTime(2007, 6, 11))),
                  before.at(CWrDataFile::PathOf(DateTime(2007, 6, 11))));
        project.restore(before);
    }
}

TEST_F(MeterAdjustment, MissingDailyFilesAreListedAndNothingChanges)
{
    // From 12 April to 31 May, 50 days lack a logger file, more than the list can show.
    SonnwachtContext::project().DateFirstTagesfiles = DateTime(2007, 4, 12);
    SonnwachtContext::project().DateFirstErtragfiles = DateTime(2007, 4, 12);
    const auto before = project.snapshot();
    platform::ScriptedMessageService::Guard messages;
    EXPECT_FALSE(period(DateTime(2007, 6, 1), DateTime(2007, 6, 10), 20000.0).DoAdjustment(ui));
    const auto shown = texts(messages.service());
    ASSERT_EQ(shown.size(), 1u);
    const std::string& text = shown.front();
    // The mail job's count names the latest day first.
    EXPECT_EQ(text.rfind("Achtung!\n\nFolgende Dateien konnten nicht ermittelt werden:\n\nint_kwr_070531.txt\n", 0), 0u);
    // The 42nd name counted back from 31 May is 20 April; 19 April and earlier are left to the
    // note.
    EXPECT_NE(text.find("\nint_kwr_070420.txt\n...weitere...\n\nAktualisieren Sie zunächst die Tagesfiles.\n"),
              std::string::npos);
    EXPECT_EQ(text.find("int_kwr_070419.txt"), std::string::npos);
    // The refused adjustment wrote nothing.
    EXPECT_EQ(project.snapshot(), before);
}

// "Ertrag" moved to another disk and linked back: without a usable journal key the adjustment
// writes nothing there (its journal could not be recovered), with one message naming the key file
// and why; with the key it goes through the link.
TEST_F(MeterAdjustment, WithoutAUsableKeyNothingIsWrittenThroughALinkedErtrag)
{
    QTemporaryDir scratch;
    const std::string root = scratch.path().toStdString();
    const std::string elsewhere = root + "/other-disk/Ertrag";
    const std::string ertrag = SonnwachtContext::project().ProjectPath + "Ertrag";
    fs::create_directories(root + "/other-disk");
    // Ertrag is moved out of the project and linked back by a directory symlink.
    fs::rename(ertrag, elsewhere);
    fs::create_directory_symlink(elsewhere, ertrag);
    // Held for the whole test; the key is then sought under root/config/Sonnwacht, the path
    // keyFile spells out and the message must name.
    const KeyEnvironment environment(root + "/config");
    const std::string keyFile = root + "/config/Sonnwacht/.journal-key";
    fs::create_directories(root + "/config/Sonnwacht");
    // A named pipe stands at the key path, so something is there but it is not a regular file.
    ASSERT_EQ(::mkfifo(keyFile.c_str(), 0600), 0);
    // The snapshot covers the moved folder too, so a write through the link would show.
    const auto before = DataTestProject::snapshotOf({project.dataFolder(), elsewhere});
    {
        // The real box, photographed: it names the key file, the reason and where to read what to do.
        const ShownBoxes shown = runShowingBoxes(
            [&] { EXPECT_FALSE(period(DateTime(2007, 6, 1), DateTime(2007, 6, 10), 20000.0).DoAdjustment(ui)); },
            "sonnwacht_schluessel_unbrauchbar.png");
        EXPECT_EQ(DataTestProject::snapshotOf({project.dataFolder(), elsewhere}), before);
        // Exactly one box: the refusal is reported once and not followed by a second failure
        // message.
        ASSERT_EQ(shown.texts.size(), 1);
        const std::string text = shown.texts[0].toStdString();
        EXPECT_EQ(text.rfind("Fehler bei der Stromzähleranpassung!\n\nSchlüsseldatei: " + keyFile
                                 + "\nGrund: Dort steht keine gewöhnliche Datei.",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find("\n\nWas zu tun ist, beschreibt die Dokumentation (Hilfe › Dokumentation, Abschnitt "
                            "\"Das Journal und sein Schlüssel\"; in der README unter \"The journal key\")."),
                  std::string::npos)
            << text;
        EXPECT_TRUE(shown.saved);
        EXPECT_TRUE(shown.fitsTheScreen);
    }
    // With the pipe gone, the same adjustment goes through the link with no message.
    fs::remove(keyFile);
    platform::ScriptedMessageService::Guard messages;
    EXPECT_TRUE(period(DateTime(2007, 6, 1), DateTime(2007, 6, 10), 20000.0).DoAdjustment(ui));
    EXPECT_TRUE(texts(messages.service()).empty());
    // Same trace as before: 20000 Wh over 10 days and 2 inverters gives 1000.
    EXPECT_DOUBLE_EQ(energy(DateTime(2007, 6, 1), 0, 39), 1000.0);
    EXPECT_NE(DataTestProject::snapshotOf({project.dataFolder(), elsewhere}), before);
}

struct FaultCase {
    const char* name;
    void (*spoil)(const std::string& path);
    // Each message may hold "<Ordner>" once; the test replaces it with the spoilt file's folder.
    std::vector<std::string> messages; // "<Ordner>" stands for the folder of the spoilt file
};

class FaultyLoggerFile : public MeterAdjustment, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultyLoggerFile, InMidPeriodLeavesEveryFileAsItWas)
{
    // Spoiled before the snapshot, so the comparison shows that the days before 5 June were not
    // left adjusted either.
    GetParam().spoil(CWrDataFile::PathOf(DateTime(2007, 6, 5)));
    const auto before = project.snapshot();
    platform::ScriptedMessageService::Guard messages;
    CZaehleranpassung record = period(DateTime(2007, 6, 1), DateTime(2007, 6, 10), 20000.0);
    record.ActualReading = 20.0 + CZaehleranpassung::GetDatabaseMeterReading(record.EndDate) / 1000.0;
    EXPECT_FALSE(record.RunInsertJob(ui));
    std::vector<std::string> expected = GetParam().messages;
    for (std::string& text : expected) {
        // 8 is the length of "<Ordner>"; only its first occurrence is replaced.
        const std::size_t at = text.find("<Ordner>");
        if (at != std::string::npos)
            text.replace(at, 8, fs::path(CWrDataFile::PathOf(DateTime(2007, 6, 5))).parent_path().string());
    }
    EXPECT_EQ(texts(messages.service()), expected);
    EXPECT_EQ(project.snapshot(), before);
}

// An unreadable file gives the format message followed by kFailed. A read-only one gives a single
// message with the folder and the cause.
INSTANTIATE_TEST_SUITE_P(Cases, FaultyLoggerFile, ::testing::Values(
    FaultCase{"Unreadable", [](const std::string& path) { DataTestProject::writeFile(path, "kaputt\r\n"); },
              {"Fehler!\nUngültiges Format der Wechselrichter-Datei", kFailed}},
    FaultCase{"ReadOnly",
              [](const std::string& path) {
                  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
              },
              {kFailed + "\n\nOrdner: <Ordner>\nGrund: Keine Berechtigung."}}),
    [](const auto& info) { return std::string(info.param.name); });

// A write of the adjustment that fails (a failing or full disk, a read-only mount, a quota):
// one message that keeps its first line and names the folder and the cause, and every file as
// it was. The writes fail through the batch's test seam as the system would fail them.
struct AdjustmentWriteFault {
    const char* name;
    // Whether the fault hits the write of the file's content or its sync.
    platform::AtomicFileBatch::WriteFault::Operation operation;
    // Joined to projectPath() to give the path the fault applies to.
    const char* file; // below the project folder
    // The errno value the faulty operation fails with.
    int error;
    // The expected text after "Grund: ", without the final period.
    const char* cause;
};

class AdjustmentWriteFailure : public MeterAdjustment, public ::testing::WithParamInterface<AdjustmentWriteFault> {
protected:
    void TearDown() override { platform::AtomicFileBatch::setWriteFaultForTesting({}); }
};

TEST_P(AdjustmentWriteFailure, NamesTheFolderAndTheCauseAndChangesNothing)
{
    const AdjustmentWriteFault& c = GetParam();
    const auto before = project.snapshot();
    const std::string file = project.projectPath() + c.file;
    // A path that is not in the project would never be written, so the fault would never fire.
    ASSERT_EQ(before.count(file), 1u) << file;
    platform::ScriptedMessageService::Guard messages;
    CZaehleranpassung record = period(DateTime(2007, 6, 1), DateTime(2007, 6, 10), 20000.0);
    record.ActualReading = 20.0 + CZaehleranpassung::GetDatabaseMeterReading(record.EndDate) / 1000.0;
    platform::AtomicFileBatch::WriteFault fault;
    fault.operation = c.operation;
    fault.path = file;
    fault.error = c.error;
    // Armed after the reading is taken and cleared straight after the job, so only the job's own
    // writes meet it.
    platform::AtomicFileBatch::setWriteFaultForTesting(fault);
    EXPECT_FALSE(record.RunInsertJob(ui));
    platform::AtomicFileBatch::setWriteFaultForTesting({});
    const std::string folder = fs::path(file).parent_path().string();
    EXPECT_EQ(texts(messages.service()),
              std::vector<std::string>{kFailed + "\n\nOrdner: " + folder + "\nGrund: " + c.cause + "."});
    EXPECT_EQ(project.snapshot(), before);
}

using FileOperation = platform::AtomicFileBatch::WriteFault::Operation;

// 12_6_2007.yek lies after the period yet is written, since later yield files carry the changed
// year values. The cases cover both writes and syncs of logger files, day-yield files and
// Result.zab.
INSTANTIATE_TEST_SUITE_P(Cases, AdjustmentWriteFailure, ::testing::Values(
    AdjustmentWriteFault{"EioOnALoggerFile", FileOperation::Write, "WrData/2007/int_kwr_070605.txt", EIO,
                         "Ein-/Ausgabefehler"},
    AdjustmentWriteFault{"EaccesOnADayYieldFile", FileOperation::Write, "Ertrag/2007/12_6_2007.yek", EACCES,
                         "Keine Berechtigung"},
    AdjustmentWriteFault{"ErofsOnResultZab", FileOperation::Write, "Result.zab", EROFS,
                         "Der Datenträger ist nur lesbar eingebunden"},
    AdjustmentWriteFault{"EdquotSyncingALoggerFile", FileOperation::Sync, "WrData/2007/int_kwr_070601.txt", EDQUOT,
                         "Das Speicherkontingent auf dem Datenträger ist erschöpft"},
    AdjustmentWriteFault{"EnospcSyncingADayYieldFile", FileOperation::Sync, "Ertrag/2007/10_6_2007.yek", ENOSPC,
                         "Auf dem Datenträger ist kein Speicherplatz mehr verfügbar"}),
    [](const auto& info) { return std::string(info.param.name); });

// A zero difference changes no data file; the job succeeds and only the project file gets the new
// date.
TEST_F(MeterAdjustment, ADifferenceOfZeroOnlyRecordsTheDate)
{
    const auto before = project.snapshot();
    platform::ScriptedMessageService::Guard messages;
    CZaehleranpassung record = period(DateTime(2007, 6, 1), DateTime(2007, 6, 10));
    EXPECT_TRUE(record.RunInsertJob(ui));
    EXPECT_EQ(texts(messages.service()),
              std::vector<std::string>{"Keine Anpassung der Datenbankwerte an den Stromzählerstand erforderlich."});
    auto after = project.snapshot();
    EXPECT_NE(after.at(project.projectFile()).find("<DatumLetzteZaehlerAnpassung>10.06.2007<"), std::string::npos);
    // The project file is taken out of both snapshots, so the rest can be compared whole.
    after.erase(project.projectFile());
    auto unchanged = before;
    unchanged.erase(project.projectFile());
    EXPECT_EQ(after, unchanged);
}

class MeterCheck : public MeterAdjustment, public ::testing::WithParamInterface<double> {};

// Yield files that were not current before: the end date's year values lie `off` Wh above what
// the logger files give, so the first run leaves the database that far from the meter.
TEST_P(MeterCheck, RepeatsOnlyWhenTheDatabaseIsMoreThanOneWhOff)
{
    // Offsets on either side of the one-Wh limit: 0.8 stays, 1.5 triggers the second pass.
    const double off = GetParam();
    const DateTime end(2007, 6, 10);
    CErtragValues stale;
    ASSERT_TRUE(CErtragFile::Read(end, &stale));
    // Raises only the end day's year value, so the difference computed below includes the stale
    // offset.
    stale.YearValues[0] += off;
    ASSERT_TRUE(CErtragFile::Write(end, &stale));

    platform::ScriptedMessageService::Guard messages;
    CZaehleranpassung record = period(DateTime(2007, 6, 1), end);
    record.ActualReading = 10.0;
    // 10 kWh is 10000 Wh, minus a database reading that already holds the offset.
    record.Difference = record.ActualReading * 1000.0 - CZaehleranpassung::GetDatabaseMeterReading(end);
    EXPECT_TRUE(record.RunInsertJob(ui));
    const bool repeated = off > 1.0;
    const std::vector<std::string> expected =
        repeated ? std::vector<std::string>{kRepeat, kAdjusted} : std::vector<std::string>{kAdjusted};
    EXPECT_EQ(texts(messages.service()), expected);
    const double reading = CZaehleranpassung::GetDatabaseMeterReading(end);
    // The final reading comes from yield files rebuilt from the logger files, so without a second
    // pass it stays off below 10000 Wh. With 0.8 it ends at 9999.2.
    EXPECT_NEAR(reading, 10000.0 - (repeated ? 0.0 : off), 0.01);
    EXPECT_NE(DataTestProject::readFile(project.projectFile()).find("<DatumLetzteZaehlerAnpassung>10.06.2007<"),
              std::string::npos);
    // A finished run leaves no journal file behind.
    EXPECT_FALSE(fs::exists(ProjectJournal::Path()));
}

INSTANTIATE_TEST_SUITE_P(Offsets, MeterCheck, ::testing::Values(0.8, 1.5));

TEST_F(MeterAdjustment, AnAdjustmentAndItsRemovalLeaveTheYieldFilesByteForByte)
{
    const auto before = project.snapshot();
    platform::ScriptedMessageService::Guard messages;
    // An odd difference over a period other than the usual one, so that a rounding or a missed day
    // would show in the bytes.
    const CZaehleranpassung record = period(DateTime(2007, 6, 3), DateTime(2007, 6, 12), 12345.0);
    ASSERT_TRUE(record.DoAdjustment(ui));
    EXPECT_NE(project.snapshot(), before);
    // The removal must undo every change the adjustment made, the yield files included.
    ASSERT_TRUE(record.DoRemoval(ui));
    EXPECT_EQ(project.snapshot(), before);
}

// The removal skips a missing logger file without recreating it, and still reports success.
TEST_F(MeterAdjustment, TheRemovalPassesOverDaysWithoutALoggerFile)
{
    platform::ScriptedMessageService::Guard messages;
    ASSERT_TRUE(period(DateTime(2007, 6, 1), DateTime(2007, 6, 10), 2000.0).DoAdjustment(ui));
    fs::remove(CWrDataFile::PathOf(DateTime(2007, 6, 4)));
    // The record's difference is zero here; the removal does not use it.
    ASSERT_TRUE(period(DateTime(2007, 6, 1), DateTime(2007, 6, 10)).RunRemoveJob(ui));
    EXPECT_EQ(texts(messages.service()), std::vector<std::string>{"Zähleranpassungen wurden erfolgreich entfernt."});
    EXPECT_FALSE(fs::exists(CWrDataFile::PathOf(DateTime(2007, 6, 4))));
    // Row 39 of inverter 0 on 5 June drops from 100 back to 0.0: 2000 Wh over 10 days and 2
    // inverters gives 100.
    EXPECT_DOUBLE_EQ(energy(DateTime(2007, 6, 5), 0, 39), 0.0);
}

class KilledAdjustment : public MeterAdjustment, public ::testing::WithParamInterface<KillPoint> {
protected:
    // Twenty kWh more than the files hold on 10 June.
    static CZaehleranpassung killedAdjustment()
    {
        // The child and the parent build the same record, so the parent's full run gives exactly
        // the state the child would reach.
        CZaehleranpassung record = period(DateTime(2007, 6, 1), DateTime(2007, 6, 10), 20000.0);
        record.ActualReading = 20.0 + CZaehleranpassung::GetDatabaseMeterReading(record.EndDate) / 1000.0;
        return record;
    }
};

TEST_P(KilledAdjustment, EndsInTheOldOrTheNewStateOnceTheProjectIsOpenedAgain)
{
    // Set in both parent and child, since the child runs this same test body.
    g_kill = GetParam();
    // The child works on the parent's data folder and dies at the step killAt selects. _Exit(0) is
    // reached only if it was not killed, which the parent then reports as a failure.
    if (FreshChild::isChild()) {
        // The adjustment of the parent's project, killed at the step.
        project.adoptDataFolder(FreshChild::value("data"));
        platform::ScriptedMessageService::Guard messages;
        platform::AtomicFileBatch::setStepHookForTesting(&killAt);
        killedAdjustment().RunInsertJob(ui);
        std::_Exit(0);
    }
    // Old state, then a full run for the new state, then the old state back again, so the child
    // starts from the old files.
    const auto oldState = project.snapshot();
    {
        platform::ScriptedMessageService::Guard messages;
        ASSERT_TRUE(killedAdjustment().RunInsertJob(ui));
    }
    const auto newState = project.snapshot();
    project.restore(oldState);

    const FreshChild::Ending child = FreshChild::run({{"data", project.dataFolder()}});
    EXPECT_TRUE(child.killedBy(SIGKILL)) << child.describe();
    // Recovers the journal as opening the project again would.
    EXPECT_TRUE(ProjectJournal::Recover());
    const auto after = project.snapshot();
    EXPECT_TRUE(after == oldState || after == newState);
    // A kill at the journal step must leave the old state; a kill at any later step must leave the
    // new state.
    EXPECT_EQ(after == newState, std::strcmp(g_kill.step, "journal") != 0);
    // Nothing but the project's file and folder: no scratch of the project file's new date.
    EXPECT_EQ(projectsFolderEntries(), (std::set<std::string>{"Testanlage", "Testanlage.xmk"}));
}

// killPointName gives each step and count its own test name.
INSTANTIATE_TEST_SUITE_P(Steps, KilledAdjustment,
                         ::testing::Values(KillPoint{"journal", 0}, KillPoint{"replaced", 1},
                                           KillPoint{"replaced", 12}, KillPoint{"replaced", 20},
                                           KillPoint{"done", 0}),
                         killPointName);

} // namespace
