// Job 1 killed while it files and enters a day: once the project's journal is recovered (as the
// next open of the project or the next job does) and the job has run again, the project holds
// byte for byte what an uninterrupted run leaves, and no temporary.
#include "MailAccessFixture.h"

#include "FreshChild.h"
#include "KillPoint.h"
#include "ProjectJournal.h"

#include "platform/AtomicFileBatch.h"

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
};

std::string batchKillName(const ::testing::TestParamInfo<BatchKill>& info)
{
    return info.param.name;
}

} // namespace

class KilledMailEntry : public MailAccessFixture, public ::testing::WithParamInterface<BatchKill> {
protected:
    // The ten daily mails, the latest day first: each earlier day then carries its yield
    // forward into the later days entered before it.
    void deliverTenDays()
    {
        for (int day = 10; day >= 1; --day)
            deliverDay(platform::DateTime(2005, 12, day));
    }
    void emptyMaildir()
    {
        for (const char* sub : {"/new", "/cur"}) {
            for (const auto& entry : fs::directory_iterator(m_maildir + sub))
                fs::remove(entry.path());
        }
    }
};

TEST_P(KilledMailEntry, TheJobRunAgainEndsAsAnUninterruptedRun)
{
    g_kill = GetParam().point;
    g_killBatch = GetParam().batch;
    g_batches = 0;
    if (FreshChild::isChild()) {
        // The job on the parent's project and mails, killed in the batch at the step.
        m_project.adoptDataFolder(FreshChild::value("data"));
        setUpMaildirProfile(kProfile, FreshChild::value("maildir"));
        platform::AtomicFileBatch::setStepHookForTesting(&killInBatch);
        runJob();
        std::_Exit(0);
    }
    const auto before = m_project.snapshot();
    deliverTenDays();
    runJob();
    const auto uninterrupted = m_project.snapshot();
    ASSERT_EQ(messages(), std::vector<std::string>{"Tagesfiles wurden aktualisiert!"});
    m_project.restore(before);
    emptyMaildir();
    deliverTenDays();

    const FreshChild::Ending child = FreshChild::run({{"data", m_project.dataFolder()}, {"maildir", m_maildir}});
    EXPECT_TRUE(child.killedBy(SIGKILL)) << child.describe();
    // The mail of the day the kill interrupted and the later ones are still unread.
    EXPECT_EQ(unreadCount(), std::size_t(11 - GetParam().batch));

    EXPECT_TRUE(ProjectJournal::Recover());
    runJob();
    const auto after = m_project.snapshot();
    EXPECT_EQ(after.size(), uninterrupted.size());
    for (const auto& [path, bytes] : uninterrupted) {
        const auto found = after.find(path);
        ASSERT_NE(found, after.end()) << path;
        EXPECT_TRUE(found->second == bytes) << path;
    }
    for (const auto& [path, bytes] : after)
        EXPECT_EQ(uninterrupted.count(path), 1u) << "left over: " << path;
}

// The sixth mail brings 5 December: its batch files the logger day file (1), replaces the
// day-yield file (2), carries the day into 6 to 10 December (3 to 7) and replaces
// "Result.zab" last (8).
INSTANTIATE_TEST_SUITE_P(
    Points, KilledMailEntry,
    ::testing::Values(BatchKill{6, {"journal", 0}, "BeforeFiling"}, BatchKill{6, {"replaced", 1}, "AfterFiling"},
                      BatchKill{6, {"replaced", 2}, "AtTheDayYieldFile"},
                      BatchKill{6, {"replaced", 5}, "InTheCarryForward"},
                      BatchKill{6, {"replaced", 7}, "BeforeResultZab"}, BatchKill{6, {"done", 0}, "BeforeTheJournalGoes"},
                      BatchKill{1, {"replaced", 1}, "AfterFilingTheFirstDay"}),
    batchKillName);
