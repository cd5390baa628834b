#include "CErtragRecalculation.h"
#include "ReadOnlyMount.h"
#include "RecalculationProject.h"
#include "RecordingJobUi.h"
#include "ShownMessageBoxes.h"
#include "SyncRecorder.h"
#include "YieldFolderSwap.h"

#include "platform/AtomicFileBatch.h"
#include "platform/ScriptedMessageService.h"
#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CResultDataFile.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

namespace fs = std::filesystem;
using platform::DateTime;

namespace {

const std::string kQuestion =
    "Die Neuberechnung der Ertrag-Dateien kann einige Minuten erfordern.\n\nErtrag-Dateien neu berechnen?";

std::string finalMessage(int count)
{
    return "Ertrag-Dateien wurden erfolgreich neu berechnet!\n\n" + std::to_string(count)
        + " fehlerhafte Ertrag-Dateien wurden korrigiert.\n\n";
}

fs::file_time_type modified(const std::string& path)
{
    return fs::last_write_time(path);
}

int silentRun()
{
    RecordingJobUi ui;
    return CErtragRecalculation::Recalculate(true, ui);
}

struct RecalculationCase {
    const char* name;
    // Runs before the recalculation under test; a first clean run has already been made when
    // afterCleanRun is set.
    bool afterCleanRun;
    std::function<void(RecalculationProject&)> prepare;
    int expected;
    std::function<void(RecalculationProject&)> check;
};

class Recalculation : public ::testing::TestWithParam<RecalculationCase> {
protected:
    RecalculationProject project;
};

TEST_P(Recalculation, CountsAndLeavesTheFilesAsTheLoggerDataSay)
{
    const RecalculationCase& c = GetParam();
    if (c.afterCleanRun) {
        ASSERT_EQ(silentRun(), RecalculationProject::Days);
    }
    if (c.prepare)
        c.prepare(project);
    EXPECT_EQ(silentRun(), c.expected);
    if (c.check)
        c.check(project);
    for (const char* leftOver : {"Ertrag_tmp", ".Ertrag.alt", ".Ertrag.weg", "Ertrag/.Result.zab.neu"})
        EXPECT_FALSE(fs::exists(project.projectPath() + leftOver)) << leftOver;
}

const DateTime kDay(2005, 12, 10);
const DateTime kLastOfYear(2005, 12, 31);

INSTANTIATE_TEST_SUITE_P(Cases, Recalculation, ::testing::Values(
    RecalculationCase{"EveryMissingFileIsCreatedAndCounted", false, nullptr, RecalculationProject::Days,
        [](RecalculationProject& p) {
            EXPECT_EQ(p.yieldFiles().size(), static_cast<std::size_t>(RecalculationProject::Days));
        }},
    RecalculationCase{"ASecondRunFindsNothing", true, nullptr, 0, nullptr},
    RecalculationCase{"AFourthDecimalIsNeitherCountedNorRewritten", true,
        [](RecalculationProject& p) {
            p.editYieldFile(kDay, "2: 480.000;", "2: 480.0004;");
            fs::last_write_time(p.yekPath(kDay), fs::file_time_type::clock::now() - std::chrono::hours(1));
        },
        0,
        [](RecalculationProject& p) {
            EXPECT_NE(p.readFile(p.yekPath(kDay)).find("2: 480.0004;"), std::string::npos);
            EXPECT_LT(modified(p.yekPath(kDay)), fs::file_time_type::clock::now() - std::chrono::minutes(30));
        }},
    RecalculationCase{"HalfInTheFourthDecimalRoundsToEvenAndIsNotCounted", true,
        [](RecalculationProject& p) { p.editYieldFile(kDay, "2: 480.000;", "2: 480.0005;"); }, 0, nullptr},
    RecalculationCase{"HalfInTheFourthDecimalRoundingUpIsCountedAndMended", true,
        [](RecalculationProject& p) { p.editYieldFile(kDay, "2: 480.000;", "2: 480.0015;"); }, 1,
        [](RecalculationProject& p) {
            EXPECT_NE(p.readFile(p.yekPath(kDay)).find("2: 480.000;"), std::string::npos);
        }},
    RecalculationCase{"AYearValueOffIsCountedOnce", true,
        [](RecalculationProject& p) {
            // The year line is the last value line: change inverter 2 there and in the day line.
            std::string bytes = p.readFile(p.yekPath(kDay));
            const std::size_t year = bytes.rfind("2: ");
            bytes.replace(year, 3, "2: 9");
            p.writeFile(p.yekPath(kDay), bytes);
            p.editYieldFile(kDay, "2: 480.000;", "2: 481.000;");
        },
        1, nullptr},
    RecalculationCase{"ADayWithDataButNoFileGetsItsFile", true,
        [](RecalculationProject& p) { fs::remove(p.yekPath(kDay)); }, 1,
        [](RecalculationProject& p) { EXPECT_TRUE(fs::exists(p.yekPath(kDay))); }},
    RecalculationCase{"AFileWithoutDataIsDeleted", true,
        // The last day of a year: no later day carries its yield.
        [](RecalculationProject& p) { fs::remove(p.loggerPath(kLastOfYear)); }, 1,
        [](RecalculationProject& p) { EXPECT_FALSE(fs::exists(p.yekPath(kLastOfYear))); }},
    RecalculationCase{"ADayWithoutDataChangesEveryLaterFileOfItsYear", true,
        [](RecalculationProject& p) { fs::remove(p.loggerPath(kDay)); }, 1 + 21,
        [](RecalculationProject& p) {
            CErtragValues last;
            ASSERT_TRUE(CErtragFile::Read(kLastOfYear, &last));
            EXPECT_DOUBLE_EQ(last.YearValues[1], 480.0 * 30);
        }},
    RecalculationCase{"AMonthWhoseFirstDayHasNoDataStartsWithItsFirstDayWithData", false,
        [](RecalculationProject& p) { fs::remove(p.loggerPath(DateTime(2006, 1, 1))); },
        RecalculationProject::Days - 1,
        [](RecalculationProject& p) {
            CErtragValues second;
            ASSERT_TRUE(CErtragFile::Read(DateTime(2006, 1, 2), &second));
            EXPECT_DOUBLE_EQ(second.MonthValues[1], second.DayValues[1]);
            EXPECT_DOUBLE_EQ(second.YearValues[1], second.DayValues[1]);
            CErtragValues third;
            ASSERT_TRUE(CErtragFile::Read(DateTime(2006, 1, 3), &third));
            EXPECT_DOUBLE_EQ(third.MonthValues[1], 2 * third.DayValues[1]);
        }},
    RecalculationCase{"AFileBeforeTheFirstDateIsGone", false,
        [](RecalculationProject& p) {
            fs::create_directories(p.projectPath() + "Ertrag/2005");
            p.writeFile(p.projectPath() + "Ertrag/2005/30_11_2005.yek", "stale\r\n");
        },
        RecalculationProject::Days,
        [](RecalculationProject& p) { EXPECT_FALSE(fs::exists(p.projectPath() + "Ertrag/2005/30_11_2005.yek")); }}),
    [](const ::testing::TestParamInfo<RecalculationCase>& info) { return std::string(info.param.name); });

class RecalculationDialog : public ::testing::Test {
protected:
    RecalculationProject project;
    platform::ScriptedMessageService::Guard messages;
    RecordingJobUi ui;
};

TEST_F(RecalculationDialog, AsksFirstAndReportsTheCountWithCursorRequestsAroundEveryBox)
{
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    fs::remove(project.yekPath(kDay));
    project.editYieldFile(DateTime(2005, 12, 20), "2: 480.000;", "2: 470.000;");
    fs::remove(project.loggerPath(kLastOfYear));

    EXPECT_EQ(CErtragRecalculation::Recalculate(false, ui), 3);

    const auto shown = messages->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, kQuestion);
    EXPECT_EQ(shown[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(shown[1].text, finalMessage(3));
    EXPECT_EQ(ui.count("cursor 1"), 2);
    EXPECT_EQ(ui.count("cursor 2"), 2);
    EXPECT_EQ(ui.events().back(), "refresh reset");
}

TEST_F(RecalculationDialog, ASilentRunAsksNothingAndSaysNothing)
{
    EXPECT_EQ(CErtragRecalculation::Recalculate(true, ui), RecalculationProject::Days);
    EXPECT_EQ(messages->count(), 0u);
    EXPECT_EQ(ui.count("refresh reset"), 1);
}

TEST_F(RecalculationDialog, DecliningChangesNothing)
{
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    fs::remove(project.yekPath(kDay));
    const auto before = project.yieldFiles();
    messages->queueAnswer(platform::IdNo);

    EXPECT_EQ(CErtragRecalculation::Recalculate(false, ui), 0);

    EXPECT_EQ(messages->count(), 1u);
    EXPECT_EQ(project.yieldFiles(), before);
    EXPECT_FALSE(fs::exists(project.projectPath() + "Ertrag_tmp"));
    EXPECT_EQ(ui.count("refresh reset"), 0);
}

TEST_F(RecalculationDialog, AFirstDateAfterTodayChangesNothing)
{
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    const auto before = project.yieldFiles();
    const std::string result = project.readFile(project.projectPath() + "Result.zab");
    SonnwachtContext::project().DateFirstTagesfiles = DateTime(2006, 1, 10);

    EXPECT_EQ(CErtragRecalculation::Recalculate(false, ui), -1);

    ASSERT_EQ(messages->count(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "Fehler!\n\nDatum des ersten Tagesfiles liegt nach aktuellem Datum.");
    EXPECT_EQ(project.yieldFiles(), before);
    EXPECT_EQ(project.readFile(project.projectPath() + "Result.zab"), result);
    EXPECT_EQ(silentRun(), -1);
    EXPECT_EQ(messages->count(), 1u);
}

TEST_F(RecalculationDialog, ResultZabHoldsTheSumOfAllDaysAndTheLastMonth)
{
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    CErtragValues result;
    ASSERT_TRUE(CResultDataFile::Read(&result));
    EXPECT_DOUBLE_EQ(result.ThirdTotal, 121440.0 * RecalculationProject::Days);
    EXPECT_DOUBLE_EQ(result.MonthTotal, 121440.0 * 9);
}

TEST_F(RecalculationDialog, ALeftOverFolderGivesBackTheFilesErtragLacks)
{
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    const auto reference = project.yieldFiles();
    const std::string aside = project.projectPath() + "Ertrag_tmp/2005/";
    fs::create_directories(aside);
    fs::rename(project.yekPath(DateTime(2005, 12, 3)), aside + "3_12_2005.yek");
    project.writeFile(aside + "4_12_2005.yek", "older twin\r\n");

    EXPECT_EQ(silentRun(), 0);

    EXPECT_EQ(project.yieldFiles(), reference);
    EXPECT_FALSE(fs::exists(project.projectPath() + "Ertrag_tmp"));
}

// The project folder was deleted while the project was open: the run says so instead of ending
// without a word, and makes no folder of its own in its place.
TEST_F(RecalculationDialog, AMissingProjectFolderIsNamedAndNotMadeAgain)
{
    std::string folder = project.projectPath();
    fs::remove_all(folder);
    folder.pop_back();
    messages->clear();

    EXPECT_EQ(CErtragRecalculation::Recalculate(false, ui), -1);

    ASSERT_EQ(messages->count(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "Fehler!\n\nDer Projektordner\n\n" + folder + "\n\nist nicht vorhanden.");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(ui.count("refresh reset"), 0);
}

TEST_F(RecalculationDialog, OldFilesThatCannotBeKeptLeaveEverythingAsItWasWithOneBox)
{
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    fs::remove(project.yekPath(kDay));
    const auto before = project.yieldFiles();
    // A file where the old files would be kept: no folder can be renamed onto it.
    project.writeFile(project.projectPath() + ".Ertrag.alt", "in the way");
    messages->clear();

    EXPECT_EQ(CErtragRecalculation::Recalculate(true, ui), -1);

    // The box names the rename's own cause, not that of the clean-up after it.
    ASSERT_EQ(messages->count(), 1u);
    EXPECT_NE(messages->shown()[0].text.find("\nGrund: Ein Teil des Pfades ist kein Ordner."), std::string::npos)
        << messages->shown()[0].text;
    EXPECT_EQ(project.yieldFiles(), before);
    EXPECT_EQ(ui.count("refresh reset"), 0);
}

// A run that cannot write a file gives back every file as it was, "Result.zab" with them, and
// leaves nothing of its own: a day-yield file that cannot be replaced part way, and a read-only
// "Result.zab" found at the commit.
TEST_F(RecalculationDialog, AFailedRunLeavesTheOldFilesAndTotal)
{
    // A file without any write bit is never replaced, whoever runs the program.
    const std::vector<std::string> readOnly = {project.yekPath(DateTime(2005, 12, 20)),
                                               project.projectPath() + "Result.zab"};
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    // Work for the run: a day without logger data changes every later file of its year.
    fs::remove(project.loggerPath(kDay));
    for (const std::string& path : readOnly) {
        SCOPED_TRACE(path);
        const auto before = project.snapshot();
        fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        EXPECT_EQ(CErtragRecalculation::Recalculate(true, ui), -1);
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_TRUE(project.snapshot() == before);
        for (const char* leftOver : {".Ertrag.alt", ".Ertrag.weg"})
            EXPECT_FALSE(fs::exists(project.projectPath() + leftOver)) << leftOver;
    }
    EXPECT_EQ(silentRun(), 1 + 21);
}

// A write of the run that fails (a failing or full disk, a read-only mount, a quota): the box of
// the failed step keeps its first line and names the folder and the cause, the run's own box
// follows, and every file is as before the run. The writes fail through the batch's test seam as
// the system would fail them.
struct RunWriteFault {
    const char* name;
    platform::AtomicFileBatch::WriteFault::Operation operation;
    const char* file;   // below the project folder
    int error;
    bool fileBox;       // the yield file's own box, else the folder swap's naming the file
    const char* folder; // below the project folder, without the final "/"
    const char* cause;
};

class RecalculationWriteFailure : public RecalculationDialog, public ::testing::WithParamInterface<RunWriteFault> {
protected:
    void TearDown() override { platform::AtomicFileBatch::setWriteFaultForTesting({}); }
};

TEST_P(RecalculationWriteFailure, NamesTheFolderAndTheCauseAndLeavesEveryFile)
{
    const RunWriteFault& c = GetParam();
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    // Work for the run: a day without logger data changes every later file of its year.
    fs::remove(project.loggerPath(kDay));
    const auto before = project.snapshot();
    messages->clear();
    const std::string file = project.projectPath() + c.file;
    platform::AtomicFileBatch::WriteFault fault;
    fault.operation = c.operation;
    fault.path = file;
    fault.error = c.error;
    platform::AtomicFileBatch::setWriteFaultForTesting(fault);

    EXPECT_EQ(CErtragRecalculation::Recalculate(false, ui), -1);
    platform::AtomicFileBatch::setWriteFaultForTesting({});

    const std::string first = c.fileBox
        ? "Fehler beim Öffnen der Ertrag-Datei!"
        : "Fehler!\n\n" + file + "\n\nkann nicht angelegt, umbenannt oder entfernt werden.";
    std::string folder = project.projectPath() + c.folder;
    if (folder.back() == '/')
        folder.pop_back();
    std::vector<std::string> shown;
    for (const auto& box : messages->shown())
        shown.push_back(box.text);
    EXPECT_EQ(shown, (std::vector<std::string>{kQuestion, first + "\n\nOrdner: " + folder + "\nGrund: " + c.cause + ".",
                                                "Fehler beim Erstellen der Ertrag-Dateien!"}));
    EXPECT_TRUE(project.snapshot() == before);
    EXPECT_EQ(silentRun(), 1 + 21);
}

using WriteOperation = platform::AtomicFileBatch::WriteFault::Operation;

INSTANTIATE_TEST_SUITE_P(Cases, RecalculationWriteFailure, ::testing::Values(
    RunWriteFault{"EioOnADayYieldFile", WriteOperation::Write, "Ertrag/2005/20_12_2005.yek", EIO, true,
                  "Ertrag/2005", "Ein-/Ausgabefehler"},
    RunWriteFault{"EaccesOnResultZab", WriteOperation::Write, "Result.zab", EACCES, false, "",
                  "Keine Berechtigung"},
    RunWriteFault{"ErofsOnTheCommitMarker", WriteOperation::Write, "Ertrag/.Result.zab.neu", EROFS, false, "Ertrag",
                  "Der Datenträger ist nur lesbar eingebunden"},
    RunWriteFault{"EdquotSyncingADayYieldFile", WriteOperation::Sync, "Ertrag/2005/31_12_2005.yek", EDQUOT, true,
                  "Ertrag/2005", "Das Speicherkontingent auf dem Datenträger ist erschöpft"},
    RunWriteFault{"EnospcOnADayYieldFile", WriteOperation::Write, "Ertrag/2005/11_12_2005.yek", ENOSPC, true,
                  "Ertrag/2005", "Auf dem Datenträger ist kein Speicherplatz mehr verfügbar"},
    RunWriteFault{"EnospcSyncingTheCommitMarker", WriteOperation::Sync, "Ertrag/.Result.zab.neu", ENOSPC, false,
                  "Ertrag", "Auf dem Datenträger ist kein Speicherplatz mehr verfügbar"}),
    [](const auto& info) { return std::string(info.param.name); });

// A project on a read-only disk (its folder bound read-only in a mount namespace of this thread's
// own, which works for root too): the run fails before any change with one box that names
// "Ertrag", the folder the owner knows, never the hidden folders that keep its old state beside it,
// with what the step was for and the cause. A killed run's left-overs stay as they were, for a
// later open on a writable disk to finish.
struct ReadOnlyRun {
    const char* name;
    const char* leftOver; // a hidden folder a killed run left in the project folder; empty: none
    const char* what;     // the box's line after the folder
};

void PrintTo(const ReadOnlyRun& c, std::ostream* out)
{
    *out << c.name;
}

const char* const kKeepingFailed =
    "kann nicht neu berechnet werden: Vor der Neuberechnung wird sein bisheriger Stand im Projektordner gesichert, "
    "und das ist nicht möglich. Es wurde nichts geändert.";
const char* const kFinishingFailed =
    "kann nach einer abgebrochenen Neuberechnung nicht in Ordnung gebracht werden: Sein im Projektordner "
    "gesicherter bisheriger Stand kann dort nicht umbenannt oder entfernt werden. Das wird beim nächsten Öffnen "
    "des Projektes und vor der nächsten Neuberechnung wieder versucht.";
const char* const kReadOnlyCause = "Grund: Der Datenträger ist nur lesbar eingebunden.";

class RecalculationOnAReadOnlyDisk : public RecalculationDialog, public ::testing::WithParamInterface<ReadOnlyRun> {
protected:
    std::string projectFolder() const
    {
        const std::string path = project.projectPath();
        return path.substr(0, path.size() - 1);
    }
    std::string expectedBox(const char* what) const
    {
        return "Fehler!\n\nDer Ordner\n\n" + project.projectPath() + "Ertrag\n\n" + what + "\n\n" + kReadOnlyCause;
    }
};

TEST_P(RecalculationOnAReadOnlyDisk, NamesErtragWithTheCauseAndChangesNothing)
{
    const ReadOnlyRun& c = GetParam();
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    fs::remove(project.loggerPath(kDay));
    if (*c.leftOver) {
        fs::create_directories(project.projectPath() + c.leftOver + "/2005");
        project.writeFile(project.projectPath() + c.leftOver + "/2005/1_12_2005.yek", "old day\r\n");
    }
    const auto before = DataTestProject::snapshotOf(projectFolder());
    messages->clear();
    {
        const ReadOnlyMount mount(projectFolder());
        if (!mount.made())
            GTEST_SKIP() << "no read-only mount can be made here";
        EXPECT_EQ(CErtragRecalculation::Recalculate(true, ui), -1);
    }

    std::vector<std::string> shown;
    for (const auto& box : messages->shown())
        shown.push_back(box.text);
    EXPECT_EQ(shown, std::vector<std::string>{expectedBox(c.what)});
    for (const std::string& text : shown)
        EXPECT_EQ(text.find("/.Ertrag"), std::string::npos) << text;
    EXPECT_TRUE(DataTestProject::snapshotOf(projectFolder()) == before);
    EXPECT_EQ(ui.count("refresh reset"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecalculationOnAReadOnlyDisk, ::testing::Values(
    ReadOnlyRun{"NothingLeftOver", "", kKeepingFailed},
    ReadOnlyRun{"AKilledRunsKeptFolder", ".Ertrag.alt", kFinishingFailed},
    ReadOnlyRun{"AKilledRunsFolderGivenUp", ".Ertrag.weg", kFinishingFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// That box as the real message box shows it (where this process may mount); the screenshot lands
// beside the test program (and in SONNWACHT_SCREENSHOT_DIR when set).
TEST_F(RecalculationDialog, TheBoxOnAReadOnlyDiskIsLegible)
{
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    fs::remove(project.loggerPath(kDay));
    std::string folder = project.projectPath();
    folder.pop_back();
    ShownBoxes shown;
    {
        const ReadOnlyMount mount(folder);
        if (!mount.made())
            GTEST_SKIP() << "no read-only mount can be made here";
        shown = runShowingBoxes([this] { EXPECT_EQ(CErtragRecalculation::Recalculate(true, ui), -1); },
                                "sonnwacht_neuberechnung_nur_lesbar.png");
    }
    EXPECT_TRUE(shown.saved);
    EXPECT_TRUE(shown.fitsTheScreen);
    EXPECT_EQ(shown.texts.size(), 1);
    EXPECT_TRUE(shown.text.startsWith(QString::fromStdString("Fehler!\n\nDer Ordner\n\n" + folder + "/Ertrag\n\n")))
        << shown.text.toStdString();
    EXPECT_TRUE(shown.text.endsWith(kReadOnlyCause)) << shown.text.toStdString();
}

// Moves folder into outside and puts a link to its new place where it was; the new place.
std::string moveAwayAndLink(const std::string& folder, const QTemporaryDir& outside)
{
    const std::string elsewhere = outside.path().toStdString() + "/" + fs::path(folder).filename().string();
    fs::copy(folder, elsewhere, fs::copy_options::recursive);
    fs::remove_all(folder);
    fs::create_directory_symlink(elsewhere, folder);
    return elsewhere;
}

// A link in "Ertrag" (here a year folder leading out of the project) is never written through:
// the run makes the year's folder itself, and the place the link led to stays as it was.
TEST_F(RecalculationDialog, ALinkInTheYieldFolderIsNotWrittenThrough)
{
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const std::string year = project.projectPath() + "Ertrag/2006";
    const std::string elsewhere = moveAwayAndLink(year, outside);
    const auto outsideBefore = DataTestProject::snapshotOf(elsewhere);
    // Work in that year: a day without logger data.
    fs::remove(project.loggerPath(DateTime(2006, 1, 5)));

    EXPECT_EQ(silentRun(), 8);

    EXPECT_TRUE(DataTestProject::snapshotOf(elsewhere) == outsideBefore);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(year)));
    EXPECT_FALSE(fs::exists(project.yekPath(DateTime(2006, 1, 5))));
    EXPECT_TRUE(fs::exists(project.yekPath(DateTime(2006, 1, 9))));
}

// "Ertrag" itself a link to a folder elsewhere: the run refuses with a message naming it and
// changes nothing there, since keeping, changing and pruning that folder would act wherever it lies.
TEST_F(RecalculationDialog, AYieldFolderThatIsALinkIsRefusedWithAMessage)
{
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const std::string yield = project.projectPath() + "Ertrag";
    const std::string elsewhere = moveAwayAndLink(yield, outside);
    const auto outsideBefore = DataTestProject::snapshotOf(elsewhere);
    fs::remove(project.loggerPath(kDay));
    messages->clear();

    EXPECT_EQ(CErtragRecalculation::Recalculate(true, ui), -1);

    ASSERT_EQ(messages->count(), 1u);
    EXPECT_NE(messages->shown()[0].text.find(yield), std::string::npos);
    EXPECT_TRUE(DataTestProject::snapshotOf(elsewhere) == outsideBefore);
    EXPECT_TRUE(fs::is_symlink(yield));
    for (const char* leftOver : {".Ertrag.alt", ".Ertrag.weg"})
        EXPECT_FALSE(fs::exists(project.projectPath() + leftOver)) << leftOver;
}

// Scratch files of "Result.zab" that a killed replacement left beside it go with the next run.
TEST_F(RecalculationDialog, ALeftOverScratchFileOfResultZabGoes)
{
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    const std::string scratch = project.projectPath() + ".Result.zab.Ab12Cd";
    project.writeFile(scratch, "Gesamtwert PV-Anlage:\r\n1.000\r\n");

    EXPECT_EQ(silentRun(), 0);

    EXPECT_FALSE(fs::exists(scratch));
    EXPECT_TRUE(fs::exists(project.projectPath() + "Result.zab"));
}

// Later days' files are read ahead of the day being entered; a file that does not fit the
// project still shows its box when its day comes, in date order, and counts as a day without data.
TEST_F(RecalculationDialog, FilesThatDoNotFitAreReportedInDateOrder)
{
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    const DateTime early(2005, 12, 5);
    const DateTime late(2005, 12, 20);
    project.writeFile(project.loggerPath(early), "[info]\r\nkein Tagesfile\r\n");
    std::string bytes = project.readFile(project.loggerPath(late));
    for (std::size_t at = bytes.find(";900;"); at != std::string::npos; at = bytes.find(";900;", at))
        bytes.replace(at, 5, ";300;");
    project.writeFile(project.loggerPath(late), bytes);

    // 5 December goes, and every later file of December changes (20 December goes as well).
    EXPECT_EQ(CErtragRecalculation::Recalculate(true, ui), 1 + 26);

    const auto shown = messages->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Fehler!\nUngültiges Format der Wechselrichter-Datei");
    EXPECT_EQ(shown[1].text, "Fehler!\nSpeicherintervall der in der Wechselrichter-Datei abgelegten Daten ist "
                             "300 s.\nDie Projekteinstellung ist 900 s.\nBitte passen Sie die Projekteinstellung an.");
    EXPECT_FALSE(fs::exists(project.yekPath(early)));
    EXPECT_FALSE(fs::exists(project.yekPath(late)));
}

} // namespace


namespace {

// What the commit's marker held when the run reached the step after it, and whether those
// bytes had been made durable (in its temporary, before it took the marker's name) and the
// marker's folder with it.
struct MarkerAtCommit {
    std::string path;
    std::string bytes;
    bool synced = false;
    bool folderSynced = false;
};
MarkerAtCommit g_markerAtCommit;
SyncRecorder* g_recorder = nullptr;

void noteMarkerAtCommit(const char* step)
{
    if (std::string(step) != "committed" || !g_recorder)
        return;
    g_markerAtCommit.bytes = SyncRecorder::bytesOf(g_markerAtCommit.path);
    g_markerAtCommit.synced = g_recorder->bytesSynced(g_markerAtCommit.bytes);
    g_markerAtCommit.folderSynced = g_recorder->folderSyncedHolding(g_markerAtCommit.path, g_markerAtCommit.bytes);
}

} // namespace

// The marker's appearing is the commit: its bytes (the new "Result.zab") are durable before
// it stands under its name, and so is its name, or a power loss after the commit would leave a
// marker without its content and the old files already going.
TEST_F(RecalculationDialog, TheCommitMarkerIsDurableWhenItAppears)
{
    ASSERT_EQ(silentRun(), RecalculationProject::Days);
    fs::remove(project.loggerPath(kDay));
    g_markerAtCommit = {};
    g_markerAtCommit.path = project.projectPath() + "Ertrag/.Result.zab.neu";
    {
        SyncRecorder recorder({g_markerAtCommit.path});
        g_recorder = &recorder;
        YieldFolderSwap::setStepHookForTesting(&noteMarkerAtCommit);
        EXPECT_EQ(silentRun(), 1 + 21);
        YieldFolderSwap::setStepHookForTesting(nullptr);
        g_recorder = nullptr;
    }
    ASSERT_FALSE(g_markerAtCommit.bytes.empty());
    EXPECT_EQ(g_markerAtCommit.bytes, project.readFile(project.projectPath() + "Result.zab"));
    EXPECT_TRUE(g_markerAtCommit.synced);
    EXPECT_TRUE(g_markerAtCommit.folderSynced);
}
