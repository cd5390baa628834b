#pragma once
// Whether a job runs (JobBusy), as the shell asks it. The application's JobRunner keeps that
// state, the one place the meter jobs ask too: a worker job runs, or today's yield holds the
// runner while it runs on the GUI thread. Only one job runs at a time. The GUI thread reads it
// for the enabling rules and calls endRunningJob() when the main window closes.

class JobStatus {
public:
    // False while the application has no job runner.
    static bool isBusy();
    // Today's yield counts as the running job from holdBusy() to releaseBusy(). False when a
    // job runs already or there is no job runner.
    static bool holdBusy();
    static void releaseBusy();
    // Ends a running worker job and waits for it.
    static void endRunningJob();
};
