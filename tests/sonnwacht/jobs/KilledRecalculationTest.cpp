// A recalculation killed at any point: what the next open of the project does
// (YieldFolderSwap::finishLeftOver) leaves the old day-yield files and total when the kill came
// before the commit and the new ones after it, byte for byte, with "Result.zab" holding the sum
// of the day-yield files and no scratch file left; the next run then ends as an uninterrupted one.

#include "CErtragRecalculation.h"
#include "FreshChild.h"
#include "KillingJobUi.h"
#include "RecalculationProject.h"
#include "YieldFolderSwap.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CResultDataFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;
using platform::DateTime;

namespace {

const char* g_killStep = "";

void killAtStep(const char* step)
{
    if (std::strcmp(step, g_killStep) == 0)
        std::raise(SIGKILL);
}

constexpr int kNever = 1000;

struct RunKill {
    const char* name;
    int progress;          // the run is killed when it reports this progress
    const char* step;      // or at this step of its folder swap
    bool committed;        // whether the kill comes after the commit
    const char* undoStep;  // the first open is killed here as well, while it undoes the run
};

void PrintTo(const RunKill& kill, std::ostream* out)
{
    *out << kill.name;
}

std::string runKillName(const ::testing::TestParamInfo<RunKill>& info)
{
    return info.param.name;
}

// The plant total of "Result.zab" and the sum of every day-yield file's day values.
std::pair<double, double> totals()
{
    CErtragValues result;
    EXPECT_TRUE(CResultDataFile::Read(&result));
    double days = 0.0;
    for (DateTime c = RecalculationProject::First; c <= RecalculationProject::Today.date(); c = c.addDays(1)) {
        CErtragValues values;
        if (CErtragFile::Read(c, &values))
            days += values.ThirdTotal;
    }
    return {result.ThirdTotal, days};
}

// The paths in which two snapshots differ.
std::string differences(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b)
{
    std::string out;
    for (const auto& [path, bytes] : a) {
        const auto found = b.find(path);
        if (found == b.end() || found->second != bytes)
            out += "  " + path + "\n";
    }
    for (const auto& [path, bytes] : b) {
        if (a.count(path) == 0)
            out += "  " + path + " (only in the second)\n";
    }
    return out;
}

class KilledRecalculation : public ::testing::TestWithParam<RunKill> {};

TEST_P(KilledRecalculation, TheNextOpenGivesTheOldOrTheFinishedStateAndTheNextRunEndsAsAnUninterruptedOne)
{
    const RunKill& kill = GetParam();
    RecalculationProject project;
    if (FreshChild::isChild()) {
        project.adoptDataFolder(FreshChild::value("data"));
        YieldFolderSwap::setStepHookForTesting(&killAtStep);
        if (FreshChild::value("phase") == "undo") {
            g_killStep = kill.undoStep;
            YieldFolderSwap(project.projectPath()).finishLeftOver();
        } else {
            g_killStep = kill.step;
            KillingJobUi killing(kill.progress);
            CErtragRecalculation::Recalculate(true, killing);
        }
        std::_Exit(0);
    }
    RecordingJobUi ui;
    ASSERT_EQ(CErtragRecalculation::Recalculate(true, ui), RecalculationProject::Days);
    // Work for the run: a day without logger data loses its file, every later file of its year
    // changes and the plant total drops.
    fs::remove(project.loggerPath(DateTime(2005, 12, 10)));
    const auto old = project.snapshot();
    ASSERT_EQ(CErtragRecalculation::Recalculate(true, ui), 1 + 21);
    const auto finished = project.snapshot();
    project.restore(old);

    const FreshChild::Ending child = FreshChild::run({{"data", project.dataFolder()}});
    ASSERT_TRUE(child.killedBy(SIGKILL)) << child.describe();
    if (*kill.undoStep) {
        const FreshChild::Ending undo = FreshChild::run({{"data", project.dataFolder()}, {"phase", "undo"}});
        ASSERT_TRUE(undo.killedBy(SIGKILL)) << undo.describe();
    }

    EXPECT_TRUE(YieldFolderSwap(project.projectPath()).finishLeftOver());
    const auto reopened = project.snapshot();
    EXPECT_TRUE(reopened == (kill.committed ? finished : old))
        << "differs in\n" << differences(reopened, kill.committed ? finished : old);
    EXPECT_FALSE(fs::exists(project.projectPath() + ".Ertrag.alt"));
    EXPECT_FALSE(fs::exists(project.projectPath() + ".Ertrag.weg"));
    const auto [result, days] = totals();
    EXPECT_NEAR(result, days, 0.01);

    EXPECT_EQ(CErtragRecalculation::Recalculate(true, ui), kill.committed ? 0 : 1 + 21);
    const auto again = project.snapshot();
    EXPECT_TRUE(again == finished) << "differs in\n" << differences(again, finished);
}

INSTANTIATE_TEST_SUITE_P(
    Points, KilledRecalculation,
    ::testing::Values(RunKill{"WhileKeepingTheOldFiles", kNever, "linked", false, ""},
                      RunKill{"AfterKeepingTheOldFiles", kNever, "kept", false, ""},
                      RunKill{"AtProgress5", 5, "", false, ""}, RunKill{"AtProgress50", 50, "", false, ""},
                      RunKill{"AtProgress95", 95, "", false, ""},
                      RunKill{"BeforeTheCommit", kNever, "entered", false, ""},
                      RunKill{"AfterTheCommit", kNever, "committed", true, ""},
                      RunKill{"BeforeResultZabIsReplaced", kNever, "oldRemoved", true, ""},
                      RunKill{"AfterResultZabIsReplaced", kNever, "resultPlaced", true, ""},
                      RunKill{"AndAgainWhileTheOpenUndoesIt", 50, "", false, "givenUp"}),
    runKillName);

} // namespace
