#pragma once
// Whether a worker job runs (JobBusy). Only one job runs at a time; the worker sets the flag
// before it starts and clears it when it ends, the GUI thread reads it for the enabling rules
// and calls endRunningJob() when the main window closes.

#include <functional>

class JobStatus {
public:
    static bool isBusy();
    static void setBusy(bool busy);
    // What ends a running job and waits for it; installed by the jobs. Without one nothing runs.
    static void setJobEnder(std::function<void()> ender);
    static void endRunningJob();
};
