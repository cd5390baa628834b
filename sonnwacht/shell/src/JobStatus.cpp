#include "sonnwacht/shell/JobStatus.h"

#include <atomic>

namespace {
std::atomic<bool> gBusy{false};
std::function<void()>& ender()
{
    static std::function<void()> theEnder;
    return theEnder;
}
} // namespace

bool JobStatus::isBusy()
{
    return gBusy.load();
}

void JobStatus::setBusy(bool busy)
{
    gBusy.store(busy);
}

void JobStatus::setJobEnder(std::function<void()> jobEnder)
{
    ender() = std::move(jobEnder);
}

void JobStatus::endRunningJob()
{
    if (isBusy() && ender())
        ender()();
}
