// Jobs 3 and 4 on the job runner: the record waits for its job, the open record takes the new
// adjustment date, and a batch a kill left behind is finished before the job reads any file.

#include "JobCodes.h"
#include "JobRunner.h"
#include "MeterAdjustJobs.h"
#include "MeterProject.h"
#include "ProjectJournal.h"
#include "RecordingJobUi.h"
#include "UnwritableFolder.h"

#include "EventPump.h"
#include "platform/AtomicFileBatch.h"
#include "platform/ScriptedMessageService.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using platform::DateTime;

namespace {

class MeterAdjustJobsTest : public ::testing::Test {
protected:
    MeterProject project;
    platform::ScriptedMessageService::Guard messages;
    RecordingJobUi ui;
    JobRunner runner{ui};
    MeterAdjustJobs jobs{runner};

    // An adjustment the meter asks for: 2 kWh more from 1 to 10 June 2007.
    static CZaehleranpassung twoKWhFromFirstToTenthOfJune()
    {
        CZaehleranpassung record;
        record.StartDate = DateTime(2007, 6, 1);
        record.EndDate = DateTime(2007, 6, 10);
        record.Difference = 2000.0;
        record.ActualReading = 2.0 + CZaehleranpassung::GetDatabaseMeterReading(record.EndDate) / 1000.0;
        return record;
    }

    // The job's files take a while under the sanitizers and a loaded machine: a generous limit.
    void waitForEnd()
    {
        QElapsedTimer timer;
        timer.start();
        while (runner.busy() && timer.elapsed() < 100000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(runner.busy());
    }
};

// While other work holds the runner (today's yield), neither job starts.
TEST_F(MeterAdjustJobsTest, NeitherJobStartsWhileTheRunnerIsHeld)
{
    CZaehleranpassung record;
    record.StartDate = DateTime(2007, 6, 1);
    record.EndDate = DateTime(2007, 6, 10);
    ASSERT_TRUE(runner.holdBusy());
    EXPECT_FALSE(jobs.startInsert(record));
    EXPECT_FALSE(jobs.startRemove(record));
    EXPECT_EQ(runner.runningCode(), 0);
    runner.releaseBusy();
    EXPECT_TRUE(ui.events().empty());
}

TEST_F(MeterAdjustJobsTest, JobThreeGivesTheOpenRecordTheEndDate)
{
    const CZaehleranpassung record = twoKWhFromFirstToTenthOfJune();
    ASSERT_TRUE(jobs.startInsert(record));
    EXPECT_FALSE(jobs.startRemove(record));
    waitForEnd();
    EXPECT_EQ(SonnwachtContext::project().DatumLetzteZaehlerAnpassung, DateTime(2007, 6, 10));
    EXPECT_EQ(ui.count("refresh reset"), 1);
    ASSERT_EQ(messages->count(), 1u);

    ASSERT_TRUE(jobs.startRemove(record));
    waitForEnd();
    EXPECT_EQ(messages->shown().back().text, "Zähleranpassungen wurden erfolgreich entfernt.");
}

struct SingleFault {
    const char* name;
    platform::AtomicFileBatch::WriteFault::Operation operation;
    int nth; // counted from the recovery before the job, which syncs the project folder first
};

class MeterAdjustSingleFault : public MeterAdjustJobsTest, public ::testing::WithParamInterface<SingleFault> {};

// One rename or folder sync of the adjustment's batch fails once: the batch is rolled forward at
// once and is complete, so the job says the adjustment was made and the record takes its date.
TEST_P(MeterAdjustSingleFault, JobThreeCompletesAndSaysSo)
{
    const CZaehleranpassung record = twoKWhFromFirstToTenthOfJune();
    platform::AtomicFileBatch::WriteFault fault;
    fault.operation = GetParam().operation;
    fault.nth = GetParam().nth;
    fault.error = EIO;
    platform::AtomicFileBatch::setWriteFaultForTesting(fault);
    const bool started = jobs.startInsert(record);
    if (started)
        waitForEnd();
    platform::AtomicFileBatch::setWriteFaultForTesting({});
    ASSERT_TRUE(started);
    EXPECT_EQ(SonnwachtContext::project().DatumLetzteZaehlerAnpassung, DateTime(2007, 6, 10));
    ASSERT_EQ(messages->count(), 1u);
    EXPECT_EQ(messages->shown()[0].text,
              "Werte der Datenbank wurden erfolgreich an den tatsächlichen Stromzählerstand angepasst.");
    EXPECT_FALSE(fs::exists(ProjectJournal::Path()));
    EXPECT_NEAR(CZaehleranpassung::GetDatabaseMeterReading(record.EndDate), record.ActualReading * 1000.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MeterAdjustSingleFault,
    ::testing::Values(SingleFault{"TheFirstRename", platform::AtomicFileBatch::WriteFault::Operation::Rename, 1},
                      SingleFault{"TheJournalFoldersSync", platform::AtomicFileBatch::WriteFault::Operation::SyncFolder, 2},
                      SingleFault{"AFolderSyncAfterTheRenames", platform::AtomicFileBatch::WriteFault::Operation::SyncFolder, 3}),
    [](const ::testing::TestParamInfo<SingleFault>& info) { return std::string(info.param.name); });

TEST_F(MeterAdjustJobsTest, AJobFirstFinishesTheBatchAKillLeft)
{
    // A journal whose batch replaced nothing yet: its temporary waits beside the logger file.
    const std::string logger = CWrDataFile::PathOf(DateTime(2007, 6, 2));
    const std::string temporary = fs::path(logger).parent_path().string() + "/." + fs::path(logger).filename().string()
        + ".batch-1-1";
    DataTestProject::writeFile(temporary, "neu");
    DataTestProject::writeFile(ProjectJournal::Path(), "R\t" + temporary + "\t" + logger + "\nEND\n");
    runner.setJob(JOB_RECALC_YIELDFILES, [](JobUi&) {});
    ASSERT_TRUE(runner.start(JOB_RECALC_YIELDFILES));
    waitForEnd();
    EXPECT_EQ(DataTestProject::readFile(logger), "neu");
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_FALSE(fs::exists(ProjectJournal::Path()));
}

TEST_F(MeterAdjustJobsTest, NoJobRunsWhileTheBatchAKillLeftCannotBeFinished)
{
    const std::string logger = CWrDataFile::PathOf(DateTime(2007, 6, 2));
    const std::string yearFolder = fs::path(logger).parent_path().string();
    const std::string temporary = yearFolder + "/." + fs::path(logger).filename().string() + ".batch-1-1";
    DataTestProject::writeFile(temporary, "neu");
    DataTestProject::writeFile(ProjectJournal::Path(), "R\t" + temporary + "\t" + logger + "\nEND\n");
    int runs = 0;
    runner.setJob(JOB_RECALC_YIELDFILES, [&runs](JobUi&) { ++runs; });
    {
        UnwritableFolder locked(yearFolder);
        ASSERT_TRUE(runner.start(JOB_RECALC_YIELDFILES));
        waitForEnd();
        EXPECT_EQ(runs, 0);
        ASSERT_EQ(messages->count(), 1u);
        EXPECT_NE(messages->shown()[0].text.find("\n\n" + yearFolder + "\n\n"), std::string::npos);
        EXPECT_TRUE(fs::exists(ProjectJournal::Path()));
        EXPECT_EQ(DataTestProject::readFile(temporary), "neu");
    }
    ASSERT_TRUE(runner.start(JOB_RECALC_YIELDFILES));
    waitForEnd();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(DataTestProject::readFile(logger), "neu");
    EXPECT_FALSE(fs::exists(ProjectJournal::Path()));
    EXPECT_EQ(messages->count(), 1u);
}

} // namespace
