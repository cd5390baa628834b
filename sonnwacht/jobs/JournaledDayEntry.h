#pragma once
// Entering one day of the open project as one batch journaled in the project folder (see
// ProjectJournal): the logger day file filed with the day (when one is), the day-yield file,
// every later day-yield file of the year that changes and "Result.zab" are replaced together.
// After a kill at any point, recovering the journal leaves the day either completely entered
// or not entered at all, and then its logger file not filed, so the next mail job files and
// enters it. The mail job and today's yield enter their days here.

#include "platform/DateTime.h"

#include <string>
#include <string_view>

class CErtragValues;

class JournaledDayEntry {
public:
    // values->DayValues holds the day's yield per inverter; on success values holds what was
    // stored for the day. loggerPath (inside the project folder; empty: none) receives
    // loggerBytes in the same batch. False when a file cannot be read, staged or replaced:
    // every file is then as it was, or as recovery of the journal leaves it.
    static bool Enter(const platform::DateTime& date, CErtragValues* values, const std::string& loggerPath = {},
                      std::string_view loggerBytes = {});
};
