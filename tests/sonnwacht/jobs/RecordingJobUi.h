/*
 * Every callback except setProgress appends a short text to a list guarded by a mutex, so a test
 * can check the exact order through events() or count one text through count(). setProgress keeps
 * only the latest position, and lastProgress stays -1 until a position arrives.
 */
#pragma once
// A JobUi for tests: records cursor requests, progress and chart refreshes; runs on any thread.

#include "JobUi.h"

#include <mutex>
#include <string>
#include <vector>

class RecordingJobUi : public JobUi {
public:
    void requestCursor(int cursorType) override { add("cursor " + std::to_string(cursorType)); }
    void showUserInterface(bool show) override { add(show ? "show" : "hide"); }
    void showProgress(const std::string& text) override { add("progress " + text); }
    void setProgress(int position) override
    {
        std::lock_guard lock(m_mutex);
        lastProgress = position;
    }
    void hideProgress() override { add("progress hidden"); }
    void refreshCharts(bool reset) override { add(reset ? "refresh reset" : "refresh"); }
    void letQueuedMessagesThrough() override { add("break"); }

    std::vector<std::string> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    int count(const std::string& event) const
    {
        // Counts whole-text matches over a copy taken under the lock, so it can run while the job
        // still adds events.
        int n = 0;
        for (const std::string& e : events())
            n += e == event ? 1 : 0;
        return n;
    }

    int lastProgress = -1;

private:
    void add(std::string event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};
