#pragma once
// The program's source of "now". Tests fix it to a chosen moment.

#include "platform/DateTime.h"

namespace platform {

class Clock {
public:
    // The local time in whole seconds, or the fixed time while one is set.
    static DateTime now();
    static void setFixed(const DateTime& moment);
    static void clearFixed();
};

} // namespace platform
