/*
 * Runs JobRunner against a RecordingJobUi that records cursor changes, hiding and showing of the
 * interface, progress and message boxes as strings, while the scripted message service guard
 * records boxes instead of showing them. Jobs are lambdas registered per code with setJob. start
 * returns at once while the job runs on, busy stays true until it ends, and the tests wait for
 * that with pumpUntil. The cases cover the order of those events, one job or hold at a time, the
 * fixed day, the reopen after the layout job, and stopping for close.
 */
#include "CErtragRecalculation.h"
#include "JobCodes.h"
#include "JobRunner.h"
#include "RecalculationProject.h"
#include "RecordingJobUi.h"

#include "EventPump.h"
#include "platform/Clock.h"
#include "platform/MessageMap.h"
#include "platform/ScriptedMessageService.h"
#include "platform/WindowHandle.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

class JobRunnerTest : public ::testing::Test {
protected:
    platform::ScriptedMessageService::Guard messages;
    // Must stay declared before runner: members are built in declaration order, and runner takes a
    // reference to ui.
    RecordingJobUi ui;
    JobRunner runner{ui};

    // A failing ASSERT here only returns from this helper, so the calling test goes on after the
    // failure is recorded.
    void waitForEnd()
    {
        ASSERT_TRUE(pumpUntil([&] { return !runner.busy(); }));
    }
};

TEST_F(JobRunnerTest, EveryJobRunsBetweenWaitAndNormalCursorAndHidesTheInterfaceWhenItChangesData)
{
    struct Case {
        int code;
        std::vector<std::string> events;
    };
    // Jobs that change data hide the interface around the job; the layout job only switches the
    // cursor between wait (2) and normal (1).
    const std::vector<Case> cases = {
        {JOB_FETCH_DAILYFILES, {"cursor 2", "hide", "job", "show", "cursor 1"}},
        {JOB_RECALC_YIELDFILES, {"cursor 2", "hide", "job", "show", "cursor 1"}},
        {JOB_METERADJUST_INSERT, {"cursor 2", "hide", "job", "show", "cursor 1"}},
        {JOB_METERADJUST_REMOVE, {"cursor 2", "hide", "job", "show", "cursor 1"}},
        {JOB_DESIGN_USERINTERFACE, {"cursor 2", "job", "cursor 1"}},
    };
    for (const Case& c : cases) {
        RecordingJobUi recorder;
        // A runner and recorder per case, so each case's events start empty.
        JobRunner own(recorder);
        own.setJob(c.code, [](JobUi& jobUi) { jobUi.showProgress("job"); });
        ASSERT_TRUE(own.start(c.code));
        EXPECT_TRUE(own.busy());
        ASSERT_TRUE(pumpUntil([&] { return !own.busy(); }));
        auto events = recorder.events();
        for (std::string& e : events) {
            // The recorder logs a progress report as "progress job"; renaming it lets one vector
            // per case hold the whole expected order.
            if (e == "progress job")
                e = "job";
        }
        EXPECT_EQ(events, c.events) << "job " << c.code;
    }
}

TEST_F(JobRunnerTest, OneJobAtATime)
{
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
    // The job spins until release is set, so the runner stays busy while the further starts are
    // tried.
    runner.setJob(JOB_RECALC_YIELDFILES, [&](JobUi&) {
        ++runs;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    int started = 0;
    int ended = 0;
    QObject::connect(&runner, &JobRunner::jobStarted, [&](int) { ++started; });
    QObject::connect(&runner, &JobRunner::jobEnded, [&](int) { ++ended; });

    EXPECT_TRUE(runner.start(JOB_RECALC_YIELDFILES));
    EXPECT_FALSE(runner.start(JOB_RECALC_YIELDFILES));
    // Refused even for a different code: the runner allows one job at a time, not one per code.
    EXPECT_FALSE(runner.start(JOB_FETCH_DAILYFILES));
    EXPECT_EQ(runner.runningCode(), JOB_RECALC_YIELDFILES);
    release = true;
    waitForEnd();

    EXPECT_EQ(runs, 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);
    // 0 means that no job is running.
    EXPECT_EQ(runner.runningCode(), 0);
    EXPECT_TRUE(runner.start(JOB_RECALC_YIELDFILES));
    waitForEnd();
    EXPECT_EQ(runs, 2);
}

// The program ran past midnight since Today was last taken: every job starts on the new day
// and keeps it while it runs, whatever the clock does meanwhile.
TEST_F(JobRunnerTest, EveryJobStartsOnTheCurrentDayAndKeepsIt)
{
    for (const int code : {JOB_FETCH_DAILYFILES, JOB_RECALC_YIELDFILES, JOB_METERADJUST_INSERT,
                           JOB_METERADJUST_REMOVE, JOB_DESIGN_USERINTERFACE}) {
        SCOPED_TRACE(code);
        // Today is taken on 9 Jan and the clock then moves to 11 Jan 00:05, so a job that read a
        // stale Today would see 9 Jan in first.
        platform::Clock::setFixed(platform::DateTime(2006, 1, 9, 12, 0, 0));
        SonnwachtContext::takeToday();
        platform::Clock::setFixed(platform::DateTime(2006, 1, 11, 0, 5, 0));
        std::atomic<bool> release{false};
        platform::DateTime first;
        platform::DateTime last;
        runner.setJob(code, [&](JobUi&) {
            first = SonnwachtContext::today();
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            last = SonnwachtContext::today();
        });
        ASSERT_TRUE(runner.start(code));
        // Moved again while the job runs; last must still equal first, the day taken when the job
        // started.
        platform::Clock::setFixed(platform::DateTime(2006, 1, 12, 0, 5, 0));
        release = true;
        waitForEnd();
        EXPECT_EQ(first, platform::DateTime(2006, 1, 11, 0, 5, 0));
        EXPECT_EQ(last, first);
    }
    // Skipped if an ASSERT inside the loop fails, which leaves the clock fixed for later tests.
    platform::Clock::clearFixed();
}

TEST_F(JobRunnerTest, ACodeWithoutJobStartsNothing)
{
    // No job is registered for 7, so nothing starts and the UI records no event, not even a cursor
    // change.
    EXPECT_FALSE(runner.start(7));
    EXPECT_FALSE(runner.busy());
    EXPECT_TRUE(ui.events().empty());
}

// Work outside the runner (today's yield on the GUI thread) holds it: meanwhile the runner is
// busy, starts no job and grants no second hold; a running job grants no hold either.
TEST_F(JobRunnerTest, AHoldCountsAsTheRunningJob)
{
    runner.setJob(JOB_RECALC_YIELDFILES, [](JobUi&) {});
    // The first hold is granted and counts as busy, but runningCode stays 0 because no job code
    // belongs to it.
    ASSERT_TRUE(runner.holdBusy());
    EXPECT_TRUE(runner.busy());
    EXPECT_EQ(runner.runningCode(), 0);
    EXPECT_FALSE(runner.holdBusy());
    EXPECT_FALSE(runner.start(JOB_RECALC_YIELDFILES));
    EXPECT_TRUE(ui.events().empty());

    runner.releaseBusy();
    EXPECT_FALSE(runner.busy());
    ASSERT_TRUE(runner.start(JOB_RECALC_YIELDFILES));
    // A running job refuses a hold; after it ends a hold is granted again and released so the
    // fixture ends idle.
    EXPECT_FALSE(runner.holdBusy());
    waitForEnd();
    EXPECT_TRUE(runner.holdBusy());
    runner.releaseBusy();
}

TEST_F(JobRunnerTest, MessageBoxesOfAJobAreFramedByNormalAndWaitCursor)
{
    runner.setJob(JOB_RECALC_YIELDFILES, [](JobUi& jobUi) { jobUi.message("Hallo"); });
    ASSERT_TRUE(runner.start(JOB_RECALC_YIELDFILES));
    waitForEnd();
    // The box is framed by cursor 1 before it and cursor 2 after it, inside the hide and show of
    // the job.
    EXPECT_EQ(ui.events(), (std::vector<std::string>{"cursor 2", "hide", "cursor 1", "cursor 2", "show", "cursor 1"}));
    ASSERT_EQ(messages->count(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "Hallo");
}

TEST_F(JobRunnerTest, TheAutomaticLayoutEndsWithOneReopenToTheView)
{
    QObject view;
    auto* map = new platform::MessageMap(&view);
    std::vector<std::pair<platform::WParam, platform::LParam>> reopens;
    map->on(WM_REOPEN_PROJECT, [&](platform::WParam w, platform::LParam l) { reopens.emplace_back(w, l); });
    runner.setReopenTarget(platform::WindowHandle::of(&view));
    runner.setJob(JOB_DESIGN_USERINTERFACE, [](JobUi&) {});
    runner.setJob(JOB_RECALC_YIELDFILES, [](JobUi&) {});

    // The recalculation job runs first to show that it sends no reopen; only the layout job must.
    ASSERT_TRUE(runner.start(JOB_RECALC_YIELDFILES));
    waitForEnd();
    ASSERT_TRUE(runner.start(JOB_DESIGN_USERINTERFACE));
    waitForEnd();
    // The reopen is checked only after this extra pump, so it has to be delivered through the
    // view's message map.
    pump();

    ASSERT_EQ(reopens.size(), 1u);
    // Exactly one reopen with wParam 0 and lParam 1, as the view's handler received it.
    EXPECT_EQ(reopens[0], std::make_pair(platform::WParam(0), platform::LParam(1)));
}

TEST_F(JobRunnerTest, ClosingWaitsForTheJobWhileTheGuiKeepsRunningAndAnswersLaterBoxesSafely)
{
    std::atomic<bool> sawStop{false};
    std::vector<int> answers;
    // The job only ends once stopRequested is true, so the runner is still busy when
    // finishBeforeClose is called 20 ms later from the event loop.
    runner.setJob(JOB_RECALC_YIELDFILES, [&](JobUi& jobUi) {
        while (!jobUi.stopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sawStop = true;
        answers.push_back(jobUi.message("Weiter?", static_cast<int>(platform::MessageButtons::YesNo)));
        answers.push_back(jobUi.message("Fertig"));
    });
    int ticks = 0;
    QTimer painter;
    // Ticks counted while the close waits show that GUI events kept being handled.
    QObject::connect(&painter, &QTimer::timeout, [&] { ++ticks; });
    painter.start(1);
    ASSERT_TRUE(runner.start(JOB_RECALC_YIELDFILES));
    QTimer::singleShot(20, [&] { runner.finishBeforeClose(); });
    waitForEnd();

    EXPECT_TRUE(sawStop);
    EXPECT_GT(ticks, 0);
    // Boxes asked after the stop are answered without being shown: No for the yes/no question and
    // Ok for the plain box, so the guard records none.
    EXPECT_EQ(answers, (std::vector<int>{platform::IdNo, platform::IdOk}));
    EXPECT_EQ(messages->count(), 0u);
    EXPECT_EQ(&platform::MessageService::instance(), &messages.service());
}

// A job UI whose first progress report waits until the job is asked to stop: the stop then
// comes while the run is between its days, however the threads are scheduled. (Waiting for a
// progress report on the GUI thread and then asking to stop raced with the worker, which could
// finish all days in between.)
class StopAwaitingJobUi : public RecordingJobUi {
public:
    // The worker blocks in its first progress report until the stop is asked, so the stop always
    // arrives between days.
    void setProgress(int position) override
    {
        RecordingJobUi::setProgress(position);
        reported = true;
        while (!stopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<bool> reported{false};
};

TEST_F(JobRunnerTest, ClosingDuringARecalculationLeavesEveryYieldFileInPlace)
{
    RecalculationProject project;
    RecordingJobUi silentUi;
    // A full first run creates every yield file, so the later run finds all days present.
    ASSERT_EQ(CErtragRecalculation::Recalculate(true, silentUi), RecalculationProject::Days);
    // Work for the run, which the stop must undo: a day without logger data.
    fs::remove(project.loggerPath(platform::DateTime(2005, 12, 10)));
    const auto before = project.yieldFiles();
    const std::string result = project.readFile(project.projectPath() + "Result.zab");
    // Starts at 99, a value Recalculate is not expected to return, so a job that never assigned it
    // shows up as a failure.
    std::atomic<int> outcome{99};
    StopAwaitingJobUi awaiting;
    JobRunner own(awaiting);
    own.setJob(JOB_RECALC_YIELDFILES, [&](JobUi& jobUi) { outcome = CErtragRecalculation::Recalculate(false, jobUi); });

    ASSERT_TRUE(own.start(JOB_RECALC_YIELDFILES));
    ASSERT_TRUE(pumpUntil([&] { return awaiting.reported.load(); }));
    // Called on the GUI thread once the worker sits in its first progress report; when it returns
    // the runner must be idle and the run undone.
    own.finishBeforeClose();

    EXPECT_FALSE(own.busy());
    EXPECT_EQ(outcome, -1);
    EXPECT_EQ(project.yieldFiles(), before);
    EXPECT_EQ(project.readFile(project.projectPath() + "Result.zab"), result);
    // Neither the temporary nor the old yield folder may be left behind by the stopped run.
    EXPECT_FALSE(fs::exists(project.projectPath() + "Ertrag_tmp"));
    EXPECT_FALSE(fs::exists(project.projectPath() + ".Ertrag.alt"));
    // The question was answered before the stop; nothing was shown after it.
    EXPECT_EQ(messages->count(), 1u);
}

} // namespace
