/*
 * Gives the parameter record its start value, the clock's current time.
 */
#include "CPickwerk_PARAMETERS.h"

#include "platform/Clock.h"

CPickwerk_PARAMETERS::CPickwerk_PARAMETERS() : dtDateTime(platform::Clock::now()) {}
