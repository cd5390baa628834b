#pragma once
// The command queue of a browser frame, worked off on the GUI thread as a state machine driven
// by events (page ready, the delay timer 99, Webpane_Continue) in place of a waiting thread.
// Before each command it looks, in this order: the frame is closing (the queue ends), the view
// cancelled the queue after a navigation error (every command is dropped), the page is not
// ready yet (wait); then it arms the delay timer and waits for the delay and for the release
// of a halt, and carries the command out.

#include "QueuedCommand.h"

#include <QObject>

#include <deque>
#include <optional>
#include <string>

class CWebpaneFrame;

class CWebpaneCommandQueue : public QObject {
public:
    static constexpr unsigned kDelayTimerId = 99;

    explicit CWebpaneCommandQueue(CWebpaneFrame* frame);

    // Appends the command and, when no queue run is going on, starts one. Returns at once.
    void push(const QueuedCommand& command);
    // Webpane_Continue: releases a halt.
    void release();
    // The frame closes: the queue ends at once and takes no further command.
    void close();
    // The delay timer fired.
    void onDelayTimer();
    // A navigation flag of the view changed.
    void onViewStateChanged();

    bool bHalted() const { return m_halted; }
    bool bClosing() const { return m_closing; }
    bool bWorkerRunning() const { return m_running; }
    bool bDelayPending() const { return m_delayPending; }
    std::size_t size() const { return m_queue.size(); }

private:
    enum class Stage { Take, WaitPage, WaitRelease };

    void schedule();
    void run();
    // One step; false when the queue has to wait for an event.
    bool step();
    void finish();
    void end();

    CWebpaneFrame* m_frame;
    std::deque<QueuedCommand> m_queue;
    std::optional<QueuedCommand> m_current;
    Stage m_stage = Stage::Take;
    bool m_halted = false;
    bool m_closing = false;
    bool m_running = false;
    bool m_delayPending = false;
    bool m_scheduled = false;
    std::string m_lastCommand;
};
