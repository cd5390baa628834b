/*
 * Gives the current local date and time, or the moment set by setFixed until clearFixed; a mutex
 * guards that fixed moment so threads may set and read it.
 */
#include "platform/Clock.h"

#include <QDateTime>

#include <mutex>
#include <optional>

namespace platform {
namespace {
std::mutex gMutex;
std::optional<DateTime> gFixed;
} // namespace

DateTime Clock::now()
{
    {
        std::lock_guard lock(gMutex);
        if (gFixed)
            return *gFixed;
    }
    return DateTime::fromQDateTime(QDateTime::currentDateTime());
}

void Clock::setFixed(const DateTime& moment)
{
    std::lock_guard lock(gMutex);
    gFixed = moment;
}

void Clock::clearFixed()
{
    std::lock_guard lock(gMutex);
    gFixed.reset();
}

} // namespace platform
