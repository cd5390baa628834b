#pragma once
// What a worker job sees of the user interface. The shell implements it on top of Layoutor,
// the progress window and the chart set; every call may come from the worker thread and
// returns when the GUI thread has done it. Tests implement it with a recorder.

#include <atomic>
#include <string>

class JobUi {
public:
    virtual ~JobUi() = default;

    // Layoutor's cursor request: 1 normal, 2 wait.
    virtual void requestCursor(int cursorType) = 0;
    virtual void showUserInterface(bool show) = 0;

    // The application's progress window, placed over the view, range 0 to 100.
    virtual void showProgress(const std::string& text) = 0;
    virtual void setProgress(int position) = 0;
    virtual void hideProgress() = 0;

    virtual void refreshCharts(bool reset) = 0;
    // Layoutor's pause: lets the messages queued for the user interface through (board
    // changes, paints, cursor changes) before the job goes on.
    virtual void letQueuedMessagesThrough() = 0;

    // True once the user closed the main frame: a job ends at its next safe point.
    bool stopRequested() const { return m_stop != nullptr && m_stop->load(); }
    // The job runner's flag; null: never stopped.
    void attachStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

    // A message box framed by the cursor requests every job box has: normal before, wait after.
    int message(const std::string& text, int buttons = 0);

private:
    const std::atomic<bool>* m_stop = nullptr;
};
