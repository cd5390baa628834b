#pragma once
// Runs the shell's worker jobs, one at a time, each on a thread of its own, and does around
// every job what the shell always does: the busy state, the wait cursor, hiding the user
// interface for the jobs that change data, and the reopen after the automatic layout.
//
// Lives on the GUI thread. start() sets the busy state before the thread exists and refuses a
// second start; the thread is joined when it reports its end. finishBeforeClose() asks the job
// to stop at its next safe point and keeps the GUI running until it has: no thread is killed,
// so no file is left half-written. From the stop request on, message boxes get their safe
// answer without being shown.

#include "platform/MessageService.h"
#include "platform/WindowHandle.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

class JobUi;

class JobRunner : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(JobUi&)>;

    explicit JobRunner(JobUi& ui, QObject* parent = nullptr);
    ~JobRunner() override;

    void setJob(int code, Job job);
    // Where WM_REOPEN_PROJECT goes after the automatic layout.
    void setReopenTarget(platform::WindowHandle view) { m_reopenTarget = view; }

    // False when a job runs already or the code has no job.
    bool start(int code);
    // Work outside the runner that counts as the running job while it lasts (today's yield,
    // which runs on the GUI thread in two halves): from holdBusy() to releaseBusy() busy() is
    // true and start() refuses. False when a job runs already.
    bool holdBusy();
    void releaseBusy() { m_held = false; }
    // Whether a job runs: a worker job or the work that holds the runner. The one busy state
    // of the program; the meter jobs ask it here, the shell through JobStatus.
    bool busy() const { return m_busy || m_held; }
    int runningCode() const { return m_busy ? m_code : 0; }
    // Asks the running job to end and waits, with the GUI running, until it has.
    void finishBeforeClose();

signals:
    void jobStarted(int code);
    void jobEnded(int code);

private:
    void threadProc(int code, const Job& job);
    void onThreadEnded();
    static bool hidesUserInterface(int code);

    JobUi& m_ui;
    std::map<int, Job> m_jobs;
    platform::WindowHandle m_reopenTarget;
    std::thread m_thread;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_held{false};
    int m_code = 0;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<platform::MessageService> m_previousService;
};
