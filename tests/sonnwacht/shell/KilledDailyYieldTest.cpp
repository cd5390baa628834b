// Today's yield killed while it enters the day: opening the project again finishes or rolls
// back the whole entry, and the update run again leaves byte for byte what an uninterrupted
// update leaves, with no temporary.
#include "DailyShellFixture.h"

#include "DataTestProject.h"
#include "KillPoint.h"

#include "sonnwacht/shell/JobStatus.h"

#include "platform/AtomicFileBatch.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>

class KilledDailyYield : public DailyYieldTest, public ::testing::WithParamInterface<KillPoint> {
protected:
    // One update through the whole road; true when it ended with its summary.
    bool update()
    {
        (*m_messages)->clear();
        startUpdate();
        return waitFor([this] { return !messages().empty() && !JobStatus::isBusy(); })
               && messages().back().rfind("Tagesertrag:", 0) == 0;
    }
};

TEST_P(KilledDailyYield, TheUpdateRunAgainEndsAsAnUninterruptedOne)
{
    servePage(4711);
    g_kill = GetParam();
    if (FreshChild::isChild()) {
        // The update of the parent's project, killed at the step.
        platform::AtomicFileBatch::setStepHookForTesting(&killAt);
        startUpdate();
        waitFor([this] { return !messages().empty(); });
        std::_Exit(0);
    }
    const std::string folder = SonnwachtContext::project().ProjectPath;
    const auto before = DataTestProject::snapshotOf(folder);

    m_app->CloseProject();
    const FreshChild::Ending child = runFreshChild();
    EXPECT_TRUE(child.killedBy(SIGKILL)) << child.describe();

    openThroughDialog(m_demoPath);
    ASSERT_TRUE(m_app->ProjectOpen);
    const auto recovered = DataTestProject::snapshotOf(folder);

    // The uninterrupted update, from the state before.
    DataTestProject::restoreIn(folder, before);
    useTheTestLogger();
    ASSERT_TRUE(update());
    const auto uninterrupted = DataTestProject::snapshotOf(folder);
    ASSERT_FALSE(uninterrupted == before);
    // Either the old state or the new one, never a mix.
    EXPECT_TRUE(recovered == (std::strcmp(g_kill.step, "journal") == 0 ? before : uninterrupted));

    DataTestProject::restoreIn(folder, recovered);
    ASSERT_TRUE(update());
    EXPECT_TRUE(DataTestProject::snapshotOf(folder) == uninterrupted);
}

// The batch replaces today's day-yield file (1), then "Result.zab" (2).
INSTANTIATE_TEST_SUITE_P(Steps, KilledDailyYield,
                         ::testing::Values(KillPoint{"journal", 0}, KillPoint{"replaced", 1}, KillPoint{"done", 0}),
                         killPointName);
