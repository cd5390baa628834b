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
    CZaehleranpassung record;
    record.StartDate = DateTime(2007, 6, 1);
    record.EndDate = DateTime(2007, 6, 10);
    record.Difference = 2000.0;
    record.ActualReading = 2.0 + CZaehleranpassung::GetDatabaseMeterReading(record.EndDate) / 1000.0;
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
