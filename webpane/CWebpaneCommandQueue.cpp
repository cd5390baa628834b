/*
 * Works off a frame's queued commands one at a time on the GUI thread. push, release, the delay
 * timer and view flag changes all lead into schedule, which posts one queued call to run. run
 * repeats step until a stage has to wait for an event. The stages cycle from Take to WaitPage to
 * WaitRelease and back to Take. end stops a run and kills the delay timer, and finish also posts
 * WM_CLOSE to the frame once CloseBrowser has run.
 */
#include "CWebpaneCommandQueue.h"

#include "CWebpaneFrame.h"
#include "CWebpaneView.h"

#include "platform/WindowHandle.h"
#include "platform/WindowMessage.h"
#include "platform/WindowTimers.h"

#include <QMetaObject>

CWebpaneCommandQueue::CWebpaneCommandQueue(CWebpaneFrame* frame) : QObject(frame), m_frame(frame) {}

void CWebpaneCommandQueue::push(const QueuedCommand& command)
{
    m_queue.push_back(command);
    // While a run is active, a new command only waits in the deque. After close() it is stored but
    // never taken.
    if (m_running || m_closing)
        return;
    // A fresh run starts by clearing any cancel flag the view left from an earlier error.
    m_frame->view()->bCancelQueue = false;
    m_running = true;
    m_stage = Stage::Take;
    schedule();
}

void CWebpaneCommandQueue::release()
{
    m_halted = false;
    schedule();
}

void CWebpaneCommandQueue::close()
{
    m_closing = true;
    if (m_running)
        end();
    m_queue.clear();
}

void CWebpaneCommandQueue::onDelayTimer()
{
    m_delayPending = false;
    schedule();
}

void CWebpaneCommandQueue::onViewStateChanged()
{
    schedule();
}

void CWebpaneCommandQueue::schedule()
{
    // m_scheduled keeps at most one run call pending. Because run is queued, it starts only after
    // the current event handler returns.
    if (!m_running || m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &CWebpaneCommandQueue::run, Qt::QueuedConnection);
}

void CWebpaneCommandQueue::run()
{
    // This is cleared before stepping, so events raised during a step can schedule the next run.
    m_scheduled = false;
    while (m_running && step()) {
    }
}

bool CWebpaneCommandQueue::step()
{
    CWebpaneView* view = m_frame->view();
    switch (m_stage) {
    case Stage::Take:
        if (m_queue.empty()) {
            finish();
            return false;
        }
        m_current = m_queue.front();
        m_queue.pop_front();
        m_stage = Stage::WaitPage;
        return true;
    case Stage::WaitPage:
        if (m_closing) {
            end();
            return false;
        }
        if (view->bCancelQueue) {
            view->bCancelQueue = false;
            m_queue.clear();
            m_current.reset();
            end();
            return false;
        }
        if (!view->bPageReady)
            return false;
        // The delay counts from the moment the page reports ready. onDelayTimer clears
        // m_delayPending when timer 99 fires.
        m_delayPending = true;
        platform::WindowTimers::set(platform::WindowHandle::of(m_frame), kDelayTimerId,
                                    m_current->record().nDelay);
        m_stage = Stage::WaitRelease;
        return true;
    case Stage::WaitRelease:
        if (m_closing) {
            end();
            return false;
        }
        if (m_delayPending || m_halted)
            return false;
        // After SendMessageToParent, the next command waits in WaitRelease until release(). end()
        // leaves m_halted set, so a halt carries over into a later run.
        if (m_current->command() == "SendMessageToParent")
            m_halted = true;
        else if (m_current->command() == "CloseBrowser") {
            m_lastCommand = "CloseBrowser";
            // CloseBrowser drops the remaining commands. finish then sees the queue empty and
            // posts WM_CLOSE.
            m_queue.clear();
        }
        m_frame->carryOut(*m_current);
        m_current.reset();
        m_stage = Stage::Take;
        if (m_queue.empty() || m_closing) {
            finish();
            return false;
        }
        return true;
    }
    return false;
}

void CWebpaneCommandQueue::finish()
{
    end();
    // The close message is skipped when the frame is already closing.
    if (!m_closing && m_lastCommand == "CloseBrowser")
        platform::postMessage(platform::WindowHandle::of(m_frame), platform::WM_CLOSE);
}

void CWebpaneCommandQueue::end()
{
    m_running = false;
    m_stage = Stage::Take;
    m_current.reset();
    platform::WindowTimers::kill(platform::WindowHandle::of(m_frame), kDelayTimerId);
}
