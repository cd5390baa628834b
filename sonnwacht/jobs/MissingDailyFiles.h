#pragma once
// The logger day files the adjustment needs and the project lacks. One place for the count, so
// that the mail job's own count can take its place.

#include "platform/DateTime.h"

#include <string>
#include <vector>

class MissingDailyFiles {
public:
    // The number of inverter data files missing from the first daily-file date up to upTo
    // (inclusive); their names are appended to names.
    static int Count(const platform::DateTime& upTo, std::vector<std::string>& names);
};
