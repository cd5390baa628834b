// Job 1 killed while it files and enters a day: once the project's journal is recovered (as the
// next open of the project or the next job does) and the job has run again, the project holds
// byte for byte what an uninterrupted run leaves, and no temporary of any of the day's files
// (the anomaly and input files among them); the killed run's scratch folder is gone too. The same
// holds when the user moved the project's "Ertrag" to another disk and linked it back.
#include "MailAccessFixture.h"

#include "FreshChild.h"
#include "KillPoint.h"
#include "ProjectJournal.h"

#include "platform/AtomicFileBatch.h"
#include "platform/Paths.h"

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

class KilledMailEntry : public MailAccessFixture, public ::testing::WithParamInterface<BatchKill> {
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

    std::string m_elsewhere;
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
        // The parent's private temporary folder, where the next run looks for abandoned ones.
        qputenv("TMPDIR", QByteArray::fromStdString(FreshChild::value("tmp")));
        platform::AtomicFileBatch::setStepHookForTesting(&killInBatch);
        runJob();
        std::_Exit(0);
    }
    if (GetParam().linked)
        moveErtragElsewhere();
    const auto before = snapshot();
    deliverTenDays();
    runJob();
    const auto uninterrupted = snapshot();
    ASSERT_EQ(messages(), std::vector<std::string>{"Tagesfiles wurden aktualisiert!"});
    m_boxes->clear();
    restore(before);
    emptyMaildir();
    deliverTenDays();

    const FreshChild::Ending child =
        FreshChild::run({{"data", m_project.dataFolder()}, {"maildir", m_maildir}, {"tmp", path("tmp")}});
    EXPECT_TRUE(child.killedBy(SIGKILL)) << child.describe();
    EXPECT_EQ(scratchFolders(), 1) << "the killed run's attachments";
    // The mail of the day the kill interrupted and the later ones are still unread.
    EXPECT_EQ(unreadCount(), std::size_t(11 - GetParam().batch));

    EXPECT_TRUE(ProjectJournal::Recover());
    EXPECT_TRUE(messages().empty()) << messages()[0];
    runJob();
    const auto after = snapshot();
    EXPECT_EQ(after.size(), uninterrupted.size());
    for (const auto& [path, bytes] : uninterrupted) {
        const auto found = after.find(path);
        ASSERT_NE(found, after.end()) << path;
        EXPECT_TRUE(found->second == bytes) << path;
    }
    for (const auto& [path, bytes] : after)
        EXPECT_EQ(uninterrupted.count(path), 1u) << "left over: " << path;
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
