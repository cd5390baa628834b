#pragma once
// A RecordingJobUi that kills the process when a job reports the given progress: the tests of
// killed jobs run the job with it in the child they kill (FreshChild).

#include "RecordingJobUi.h"

#include <csignal>

class KillingJobUi : public RecordingJobUi {
public:
    explicit KillingJobUi(int killAt) : m_killAt(killAt) {}
    void setProgress(int position) override
    {
        if (position >= m_killAt)
            std::raise(SIGKILL);
    }

private:
    int m_killAt;
};
