// Today's yield killed while it enters the day: opening the project again finishes or rolls
// back the whole entry, and the update run again leaves byte for byte what an uninterrupted
// update leaves, with no temporary; also when the user moved the project's "Ertrag" to another
// disk and linked it back.
#include "DailyShellFixture.h"

#include "DataTestProject.h"
#include "KillPoint.h"

#include "sonnwacht/shell/JobStatus.h"

#include "platform/AtomicFileBatch.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

// Where the kill comes, and whether "Ertrag" is a link to a folder outside the data folder.
using DailyKill = std::tuple<KillPoint, bool>;

class KilledDailyYield : public DailyYieldTest, public ::testing::WithParamInterface<DailyKill> {
protected:
    void moveErtragElsewhere(const std::string& folder)
    {
        m_elsewhere = m_root + "/other-disk/Ertrag";
        fs::create_directories(m_root + "/other-disk");
        fs::rename(folder + "Ertrag", m_elsewhere);
        fs::create_directory_symlink(m_elsewhere, folder + "Ertrag");
    }
    // The project folder's files and those of the linked "Ertrag".
    Files snapshotOf(const std::string& folder) const { return DataTestProject::snapshotOf({folder, m_elsewhere}); }
    void restoreIn(const std::string& folder, const Files& files) const
    {
        DataTestProject::restoreIn({folder, m_elsewhere}, files);
    }

    std::string m_elsewhere;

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
    g_kill = std::get<0>(GetParam());
    if (FreshChild::isChild()) {
        // The update of the parent's project, killed at the step.
        platform::AtomicFileBatch::setStepHookForTesting(&killAt);
        startUpdate();
        waitFor([this] { return !messages().empty(); });
        std::_Exit(0);
    }
    const std::string folder = SonnwachtContext::project().ProjectPath;
    if (std::get<1>(GetParam()))
        moveErtragElsewhere(folder);
    const auto before = snapshotOf(folder);

    m_app->CloseProject();
    const FreshChild::Ending child = runFreshChild();
    EXPECT_TRUE(child.killedBy(SIGKILL)) << child.describe();

    (*m_messages)->clear();
    openThroughDialog(m_demoPath);
    ASSERT_TRUE(m_app->ProjectOpen);
    EXPECT_TRUE(messages().empty()) << messages()[0];
    const auto recovered = snapshotOf(folder);

    // The uninterrupted update, from the state before.
    restoreIn(folder, before);
    useTheTestLogger();
    ASSERT_TRUE(update());
    const auto uninterrupted = snapshotOf(folder);
    ASSERT_FALSE(uninterrupted == before);
    // Either the old state or the new one, never a mix.
    EXPECT_TRUE(recovered == (std::strcmp(g_kill.step, "journal") == 0 ? before : uninterrupted));

    restoreIn(folder, recovered);
    ASSERT_TRUE(update());
    EXPECT_TRUE(snapshotOf(folder) == uninterrupted);
}

// The batch replaces today's day-yield file (1), then "Result.zab" (2).
INSTANTIATE_TEST_SUITE_P(Steps, KilledDailyYield,
                         ::testing::Combine(::testing::Values(KillPoint{"journal", 0}, KillPoint{"replaced", 1},
                                                              KillPoint{"done", 0}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return killPointName(::testing::TestParamInfo<KillPoint>(std::get<0>(info.param), info.index))
                                 + (std::get<1>(info.param) ? "ErtragLinked" : "");
                         });
