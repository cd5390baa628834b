// Someone who can write the project folder (a shared or network folder) swaps "Ertrag", a year
// folder or "Result.zab" for a link to the home or into the project beside it while a job works
// in the project. Every job acts only through the folders it opened from the project folder held
// since the open: nothing outside the project changes, and the job either completes inside or
// fails with its message, never done with days missing.
#include "CErtragRecalculation.h"
#include "JournaledDayEntry.h"
#include "RecalculationProject.h"
#include "RecordingJobUi.h"
#include "YieldFolderSwap.h"

#include "platform/ScriptedMessageService.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using platform::DateTime;

namespace {

const DateTime kWorkDay(2005, 12, 10);

// The name exchanged for a link standing beside it (name + ".verweis"), as renameat2 with
// RENAME_EXCHANGE does it in one step: the link then stands at the name, the folder or file that
// stood there at the link's name.
struct HeldExchange {
    std::string swapped;
    std::string target;
    const char* step = ""; // the folder swap's step at which it happens; empty: by progress
    int atProgress = 0;
    bool done = false;

    void now()
    {
        if (done)
            return;
        const std::string link = swapped + ".verweis";
        fs::create_symlink(target, link);
        done = ::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0;
    }
};
HeldExchange g_heldExchange;

void exchangeHeldAtStep(const char* step)
{
    if (std::strcmp(step, g_heldExchange.step) == 0)
        g_heldExchange.now();
}

void plant(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    DataTestProject::writeFile(path, bytes);
}

// A job's progress as the moment to swap: the run is writing its days then.
class ExchangingJobUi : public RecordingJobUi {
public:
    void setProgress(int position) override
    {
        RecordingJobUi::setProgress(position);
        if (!*g_heldExchange.step && position >= g_heldExchange.atProgress)
            g_heldExchange.now();
    }
};

// The places outside the project: a folder of the home holding a year folder and files, the
// home itself, the project beside this one with its own days and total.
struct Outside {
    std::string home;
    std::string victim;
    std::string sibling;
};

struct Swap {
    const char* name;
    const char* swapped; // below the project folder
    std::function<std::string(const Outside&)> target;
    const char* step;    // the folder swap's step; empty: at atProgress percent of the days
    int atProgress;
    bool completes;      // else it fails with a message holding told
    const char* told;
};

void PrintTo(const Swap& swap, std::ostream* out)
{
    *out << swap.name;
}

const Swap kSwaps[] = {
    {"ErtragForALinkToAFolderOfTheHomeBeforeThePruning", "Ertrag", [](const Outside& o) { return o.victim; },
     "pruning", 0, false, "Ertrag\n\nwurde während der Neuberechnung ersetzt"},
    {"ErtragForALinkToTheHomeBeforeThePruning", "Ertrag", [](const Outside& o) { return o.home; }, "pruning", 0, false,
     "Ertrag\n\nwurde während der Neuberechnung ersetzt"},
    {"ErtragForALinkToTheSiblingsErtragBeforeThePruning", "Ertrag",
     [](const Outside& o) { return o.sibling + "Ertrag"; }, "pruning", 0, false,
     "Ertrag\n\nwurde während der Neuberechnung ersetzt"},
    {"ErtragForALinkToTheHomeWhileTheDaysAreWritten", "Ertrag", [](const Outside& o) { return o.home; }, "", 30, false,
     "Ertrag\n\nwurde während der Neuberechnung ersetzt"},
    {"AYearFolderForALinkIntoTheHomeWhileTheDaysAreWritten", "Ertrag/2005",
     [](const Outside& o) { return o.victim + "/2005"; }, "", 30, false,
     "Ertrag/2005\n\nwurde während der Neuberechnung ersetzt"},
    {"AYearFolderForALinkIntoTheSiblingWhileTheDaysAreWritten", "Ertrag/2005",
     [](const Outside& o) { return o.sibling + "Ertrag/2005"; }, "", 30, false,
     "Ertrag/2005\n\nwurde während der Neuberechnung ersetzt"},
    {"AYearFolderForALinkIntoTheHomeBeforeThePruning", "Ertrag/2006",
     [](const Outside& o) { return o.victim + "/2005"; }, "pruning", 0, false,
     "Ertrag/2006\n\nwurde während der Neuberechnung ersetzt"},
    {"ResultZabForALinkToTheSiblingsAfterTheCommit", "Result.zab",
     [](const Outside& o) { return o.sibling + "Result.zab"; }, "committed", 0, true, ""},
    {"ResultZabForALinkToTheSiblingsBeforeTheCommit", "Result.zab",
     [](const Outside& o) { return o.sibling + "Result.zab"; }, "entered", 0, true, ""},
};

class HeldProjectFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_outside.home = m_home.path().toStdString();
        m_outside.victim = m_outside.home + "/victim";
        m_outside.sibling = project.dataFolder() + "/Projekte/Nachbar/";
        plant(m_outside.home + "/.profile", "xterm &\n");
        plant(m_outside.victim + "/thesis.odt", "years of work");
        plant(m_outside.victim + "/2005/1_12_2005.yek", "victim's day\r\n");
        plant(m_outside.sibling + "Ertrag/2005/1_12_2005.yek", "sibling's day\r\n");
        plant(m_outside.sibling + "Result.zab", "sibling's total\r\n");
        RecordingJobUi ui;
        ASSERT_EQ(CErtragRecalculation::Recalculate(true, ui), RecalculationProject::Days);
        // Work for the run: a day without logger data changes every later file of its year.
        fs::remove(project.loggerPath(kWorkDay));
        // Held as the open holds it.
        SonnwachtContext::holdProjectFolder(SonnwachtContext::openProjectFolder(project.projectPath()));
    }
    void TearDown() override
    {
        YieldFolderSwap::setStepHookForTesting(nullptr);
        g_heldExchange = {};
        SonnwachtContext::holdProjectFolder(nullptr);
    }

    std::map<std::string, std::string> outside() const
    {
        return DataTestProject::snapshotOf(std::vector<std::string>{m_outside.home, m_outside.sibling});
    }

    RecalculationProject project;
    platform::ScriptedMessageService::Guard messages;
    QTemporaryDir m_home;
    Outside m_outside;
};

class SwappedDuringTheRecalculation : public HeldProjectFolders, public ::testing::WithParamInterface<Swap> {
};

} // namespace

TEST_P(SwappedDuringTheRecalculation, NothingOutsideChangesAndTheRunCompletesInsideOrFailsWithItsMessage)
{
    const Swap& c = GetParam();
    const auto outsideBefore = outside();
    const auto yieldsBefore = project.yieldFiles();
    const std::string resultBefore = DataTestProject::readFile(project.projectPath() + "Result.zab");
    g_heldExchange.swapped = project.projectPath() + c.swapped;
    g_heldExchange.target = c.target(m_outside);
    g_heldExchange.step = c.step;
    g_heldExchange.atProgress = c.atProgress;
    YieldFolderSwap::setStepHookForTesting(&exchangeHeldAtStep);
    ExchangingJobUi ui;

    const int count = CErtragRecalculation::Recalculate(true, ui);

    ASSERT_TRUE(g_heldExchange.done) << "the swap took place";
    EXPECT_TRUE(outside() == outsideBefore) << "outside the project";
    if (c.completes) {
        EXPECT_EQ(count, 1 + 21);
        EXPECT_EQ(messages->count(), 0u);
        EXPECT_NE(DataTestProject::readFile(project.projectPath() + "Result.zab"), resultBefore);
        EXPECT_FALSE(fs::is_symlink(project.projectPath() + "Result.zab"));
        EXPECT_FALSE(fs::exists(project.yekPath(kWorkDay)));
    } else {
        // The old state, the days and their total as before the run.
        EXPECT_EQ(count, -1);
        ASSERT_EQ(messages->count(), 1u);
        EXPECT_NE(messages->shown()[0].text.find(project.projectPath() + c.told), std::string::npos)
            << messages->shown()[0].text;
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(project.projectPath() + "Ertrag")));
        EXPECT_TRUE(project.yieldFiles() == yieldsBefore);
        EXPECT_EQ(DataTestProject::readFile(project.projectPath() + "Result.zab"), resultBefore);
    }
    for (const char* leftOver : {".Ertrag.alt", ".Ertrag.weg", "Ertrag/.Result.zab.neu"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(project.projectPath() + leftOver))) << leftOver;
}

INSTANTIATE_TEST_SUITE_P(Cases, SwappedDuringTheRecalculation, ::testing::ValuesIn(kSwaps),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct EntrySwap {
    const char* name;
    bool linkedAtTheOpen; // "Ertrag" was the user's own link to a folder elsewhere when the project was opened
    const char* swapped;  // below the project folder, swapped after the open
    bool entered;         // else refused with the cause naming the folder swapped
};

void PrintTo(const EntrySwap& swap, std::ostream* out)
{
    *out << swap.name;
}

const EntrySwap kEntrySwaps[] = {
    {"ErtragForALinkToTheHome", false, "Ertrag", false},
    {"AYearFolderForALinkToTheHome", false, "Ertrag/2006", false},
    {"TheUsersLinkedErtragForALinkToTheHome", true, "Ertrag", true},
};

class SwappedBeforeADayIsEntered : public HeldProjectFolders, public ::testing::WithParamInterface<EntrySwap> {
};

} // namespace

// A day entered from mail or from the logger page after the swap: refused with its message, or,
// through the user's own linked "Ertrag" followed when the project was opened, entered there.
TEST_P(SwappedBeforeADayIsEntered, NothingOutsideChangesAndTheDayGoesInsideOrIsRefused)
{
    const EntrySwap& c = GetParam();
    std::string elsewhere;
    if (c.linkedAtTheOpen) {
        elsewhere = m_outside.home + "/other-disk/Ertrag";
        fs::create_directories(fs::path(elsewhere).parent_path());
        fs::rename(project.projectPath() + "Ertrag", elsewhere);
        fs::create_directory_symlink(elsewhere, project.projectPath() + "Ertrag");
        SonnwachtContext::holdProjectFolder(SonnwachtContext::openProjectFolder(project.projectPath()));
    }
    const auto outsideBefore = DataTestProject::snapshotOf(std::vector<std::string>{m_outside.victim, m_outside.sibling});
    const auto projectBefore = DataTestProject::snapshotOf(std::vector<std::string>{project.dataFolder(), elsewhere});
    const std::string swapped = project.projectPath() + c.swapped;
    fs::create_symlink(m_outside.victim, swapped + ".verweis");
    ASSERT_EQ(::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, (swapped + ".verweis").c_str(), RENAME_EXCHANGE), 0);

    CErtragValues values;
    for (int i = 0; i < 23; ++i)
        values.DayValues[static_cast<std::size_t>(i)] = 1000.0;
    JournaledDayEntry::Failure failure;
    const bool entered = JournaledDayEntry::Enter(DateTime(2006, 1, 9), &values, {}, {}, {}, &failure);

    EXPECT_EQ(entered, c.entered);
    EXPECT_TRUE(DataTestProject::snapshotOf(std::vector<std::string>{m_outside.victim, m_outside.sibling})
                == outsideBefore);
    if (c.entered) {
        EXPECT_NE(DataTestProject::readFile(elsewhere + "/2006/9_1_2006.yek").find("1: 1000.000;"), std::string::npos);
    } else {
        EXPECT_EQ(JournaledDayEntry::FailureText(failure),
                  "Ordner: " + swapped + "\nGrund: Dort steht eine symbolische Verknüpfung, der nicht gefolgt wird.");
        ASSERT_EQ(::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, (swapped + ".verweis").c_str(), RENAME_EXCHANGE), 0);
        fs::remove(swapped + ".verweis");
        EXPECT_TRUE(DataTestProject::snapshotOf(std::vector<std::string>{project.dataFolder(), elsewhere})
                    == projectBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SwappedBeforeADayIsEntered, ::testing::ValuesIn(kEntrySwaps),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Swaps a name and a link standing in the project folder back and forth as fast as it can until
// told to stop. Where the job removed the link it found at the name (as it removes a link in a year
// folder's place), a new one is put beside it, as someone who keeps at it would.
class LoopRacer {
public:
    LoopRacer(const std::string& project, const std::string& swapped, const std::string& target)
        : m_project(project)
        , m_swapped(project + swapped)
        , m_base("verweis-" + fs::path(swapped).filename().string())
        , m_target(target)
    {
        newLink();
        m_thread = std::thread([this] {
            while (!m_stop) {
                if (!fs::is_symlink(m_swapped) && !fs::is_symlink(m_link))
                    newLink();
                ::renameat2(AT_FDCWD, m_swapped.c_str(), AT_FDCWD, m_link.c_str(), RENAME_EXCHANGE);
            }
        });
    }
    // Stops, with the project's own file or folder back at its name and the links gone.
    ~LoopRacer()
    {
        m_stop = true;
        m_thread.join();
        if (fs::is_symlink(m_swapped))
            ::renameat2(AT_FDCWD, m_swapped.c_str(), AT_FDCWD, m_link.c_str(), RENAME_EXCHANGE);
        for (const auto& entry : fs::directory_iterator(m_project)) {
            if (entry.path().filename().string().rfind(m_base, 0) == 0)
                fs::remove_all(entry.path());
        }
    }

private:
    void newLink()
    {
        m_link = m_project + m_base + "-" + std::to_string(++m_links);
        fs::create_symlink(m_target, m_link);
    }

    std::string m_project;
    std::string m_swapped;
    std::string m_base;
    std::string m_target;
    std::string m_link;
    int m_links = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

// By hand (--gtest_also_run_disabled_tests): the recalculation 40 times per place with a loop
// swapping that place for a link outside all the while. Prints how many runs completed, failed
// (and of those how many without exactly one message), changed anything outside, or ended done
// with days missing (all but the first two must stay 0).
TEST_F(HeldProjectFolders, DISABLED_ManualLoopRacer)
{
    const struct {
        const char* swapped;
        std::string target;
    } places[] = {
        {"Ertrag", m_outside.victim},
        {"Ertrag", m_outside.home},
        {"Ertrag/2005", m_outside.victim + "/2005"},
        {"Ertrag/2005", m_outside.sibling + "Ertrag/2005"},
        {"Result.zab", m_outside.sibling + "Result.zab"},
    };
    for (const auto& place : places) {
        int completed = 0;
        int failed = 0;
        int outsideChanged = 0;
        int daysMissing = 0;
        int notOneMessage = 0;
        for (int run = 0; run < 40; ++run) {
            const auto outsideBefore = outside();
            messages->clear();
            int count = 0;
            {
                LoopRacer racer(project.projectPath(), place.swapped, place.target);
                RecordingJobUi ui;
                count = CErtragRecalculation::Recalculate(true, ui);
            }
            outsideChanged += outside() == outsideBefore ? 0 : 1;
            if (count < 0) {
                ++failed;
                notOneMessage += messages->count() == 1 ? 0 : 1;
                continue;
            }
            ++completed;
            bool missing = false;
            for (DateTime day = RecalculationProject::First; day <= RecalculationProject::Today.date(); day = day.addDays(1))
                missing = missing || (day != kWorkDay && !fs::exists(project.yekPath(day)));
            daysMissing += missing ? 1 : 0;
            // The next run has its work again: the files it corrected are made anew.
            fs::remove_all(project.projectPath() + "Ertrag");
            fs::create_directories(project.projectPath() + "Ertrag");
        }
        std::printf("%s -> %s: %d completed, %d failed (%d of them without exactly one message), %d changed outside, "
                    "%d done with days missing\n",
                    place.swapped, place.target.c_str(), completed, failed, notOneMessage, outsideChanged, daysMissing);
        EXPECT_EQ(notOneMessage, 0);
        EXPECT_EQ(outsideChanged, 0);
        EXPECT_EQ(daysMissing, 0);
    }
}
