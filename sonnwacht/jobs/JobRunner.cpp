/*
 * Runs each registered job on its own thread. start() sets the busy state on the GUI thread,
 * installs a message service that gives safe answers once m_stop is set, and launches threadProc.
 * threadProc wraps the job in JobUi's cursor and visibility calls and queues onThreadEnded back to
 * the runner's thread. onThreadEnded joins the thread, restores the previous service and emits
 * jobEnded. finishBeforeClose sets m_stop and runs a local event loop until that signal arrives.
 */
#include "JobRunner.h"

#include "JobCodes.h"
#include "JobUi.h"
#include "ProjectJournal.h"
#include "SafeAnswerMessageService.h"

#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/WindowMessage.h"

#include <QEventLoop>
#include <QMetaObject>

JobRunner::JobRunner(JobUi& ui, QObject* parent)
    : QObject(parent)
    , m_ui(ui)
{
    // JobUi sees the stop flag as long as the runner lives; the destructor detaches it after any
    // running job has ended.
    m_ui.attachStopFlag(&m_stop);
}

JobRunner::~JobRunner()
{
    if (m_busy)
        finishBeforeClose();
    m_ui.attachStopFlag(nullptr);
}

void JobRunner::setJob(int code, Job job)
{
    m_jobs[code] = std::move(job);
}

bool JobRunner::start(int code)
{
    if (busy() || m_jobs.find(code) == m_jobs.end())
        return false;
    // Every job starts on the current day; it keeps that day until it ends.
    SonnwachtContext::takeToday();
    m_busy = true;
    m_code = code;
    m_stop = false;
    platform::MessageService& current = platform::MessageService::instance();
    m_previousService = platform::MessageService::install(
        std::make_unique<SafeAnswerMessageService>(current, m_stop));
    emit jobStarted(code);
    // The job is copied into the lambda, so a later setJob for the same code does not touch the
    // running one.
    m_thread = std::thread([this, code, job = m_jobs[code]] { threadProc(code, job); });
    return true;
}

bool JobRunner::holdBusy()
{
    if (busy())
        return false;
    m_held = true;
    return true;
}

void JobRunner::finishBeforeClose()
{
    if (!m_busy)
        return;
    m_stop = true;
    QEventLoop loop;
    connect(this, &JobRunner::jobEnded, &loop, &QEventLoop::quit);
    if (m_busy)
        loop.exec();
}

void JobRunner::threadProc(int code, const Job& job)
{
    m_ui.requestCursor(2);
    const bool hide = hidesUserInterface(code);
    if (hide)
        m_ui.showUserInterface(false);
    // A batch of files that a kill interrupted is finished before any job reads the files; while
    // it cannot be finished, no job runs.
    if (ProjectJournal::Recover())
        job(m_ui);
    if (hide)
        m_ui.showUserInterface(true);
    m_ui.requestCursor(1);
    // Queued, so the join and the service swap run on the runner's thread and never on the thread
    // being joined.
    QMetaObject::invokeMethod(this, &JobRunner::onThreadEnded, Qt::QueuedConnection);
}

void JobRunner::onThreadEnded()
{
    if (m_thread.joinable())
        m_thread.join();
    platform::MessageService::install(std::move(m_previousService));
    const int code = m_code;
    m_busy = false;
    m_code = 0;
    // Posted after busy is cleared, so the reopen finds the runner idle.
    if (code == JOB_DESIGN_USERINTERFACE)
        platform::postMessage(m_reopenTarget, WM_REOPEN_PROJECT, 0, 1);
    emit jobEnded(code);
}

bool JobRunner::hidesUserInterface(int code)
{
    // Codes 1 to 4 hide the user interface; the layout job keeps it shown.
    return code >= JOB_FETCH_DAILYFILES && code <= JOB_METERADJUST_REMOVE;
}
