/*
 * Reaches the application's JobRunner through the application instance on every call. Without an
 * application or runner, isBusy and holdBusy return false and the other two calls do nothing.
 */
#include "sonnwacht/shell/JobStatus.h"

#include "sonnwacht/shell/CSonnwachtApp.h"

#include "JobRunner.h"

namespace {

JobRunner* runner()
{
    const CSonnwachtApp* app = CSonnwachtApp::instance();
    return app ? app->Jobs() : nullptr;
}

} // namespace

bool JobStatus::isBusy()
{
    const JobRunner* jobs = runner();
    return jobs && jobs->busy();
}

bool JobStatus::holdBusy()
{
    JobRunner* jobs = runner();
    return jobs && jobs->holdBusy();
}

void JobStatus::releaseBusy()
{
    if (JobRunner* jobs = runner())
        jobs->releaseBusy();
}

void JobStatus::endRunningJob()
{
    if (JobRunner* jobs = runner())
        jobs->finishBeforeClose();
}
