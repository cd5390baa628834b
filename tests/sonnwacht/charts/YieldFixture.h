#pragma once
// Plausible yield data for the open project: day-yield files with month and year values carried
// as the program enters days, and logger day files with a sunny day's curves. Deterministic.

#include "platform/DateTime.h"

#include <functional>

namespace YieldFixture {

// Wh of inverter (0-based) on the day: by season, with a day-to-day weather factor.
double dayYield(const platform::DateTime& day, int inverter);

// Day-yield files of the days from first to last that keep() accepts; month and year values
// count every day from first on, written or not.
void writeYieldFiles(const platform::DateTime& first, const platform::DateTime& last,
                     const std::function<bool(const platform::DateTime&)>& keep);

// The logger's day file of the day for every inverter of the project at its interval.
bool writeLoggerDay(const platform::DateTime& day);

} // namespace YieldFixture
