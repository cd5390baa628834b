#pragma once
// The day-yield files "<day>_<month>_<year>.yek" in the project's "Ertrag/<year>" folder:
// each inverter's yield of the day, of the month so far and of the year so far, in Wh.
// Takes ProjectPath, WrNumber and WrAddresses from the open project and Today from
// SonnwachtContext.

#include "platform/DateTime.h"

#include <string>
#include <string_view>

class CErtragValues;

namespace platform {
class AtomicFileBatch;
class FolderHandle;
}

class CErtragFile {
public:
    static std::string PathOf(const platform::DateTime& date);
    // The day's file name in its year folder: "<day>_<month>_<year>.yek".
    static std::string NameOf(const platform::DateTime& date);

    // Writes the three arrays as the day's file (the totals are not written).
    static bool Write(const platform::DateTime& date, const CErtragValues* values);
    // The same into the year folder the caller opened (the recalculation's): written and
    // replaced only through that folder, whatever stands at the day's path by then.
    static bool WriteIn(const platform::FolderHandle& yearFolder, const platform::DateTime& date,
                        const CErtragValues* values);
    // False without a message when the day has no file; otherwise fills the three arrays
    // and their sums. Entries missing from a line (files written before inverters were
    // added) read as 0.
    static bool Read(const platform::DateTime& date, CErtragValues* values);

    // Enters one day: values->DayValues holds the day's yield per inverter. Writes the
    // day's file with month and year values, carries the change into the later files of
    // the same month and year and updates "Result.zab", all in one batch without a journal:
    // a failure before the replacing leaves every file as it was. On success values holds
    // what was stored for the day.
    static bool UpdateDayValues(const platform::DateTime& date, CErtragValues* values);
    // The same entry staged into a batch the caller owns, which may hold more files of the
    // day and carry a journal: the day's file, every later file of the year whose text
    // changes and "Result.zab" last. Nothing is replaced before the caller commits the batch;
    // values then holds what the batch stores for the day. False when a file cannot be read
    // (after the file's message) or staged (without one: the batch's lastFailure says why, and
    // the caller, who commits, reports it).
    static bool UpdateDayValues(const platform::DateTime& date, CErtragValues* values,
                                platform::AtomicFileBatch& batch);

    // The bytes Write writes, for a caller that stages them.
    static std::string FileText(const CErtragValues& values);
    // Read for bytes already in memory.
    static void ParseFileText(std::string_view bytes, CErtragValues& values);

private:
    static bool ReplaceFile(const platform::DateTime& date, const std::string& text);
    static bool FindPreviousDay(const platform::DateTime& date, CErtragValues& previous,
                                platform::DateTime& previousDate);
    // A day entered again: month and year values move by the change; returns the plant's change.
    static double ContinueEnteredDay(const CErtragValues& old, CErtragValues& values, CErtragValues& carried);
    // A new day: month and year values continue from the latest earlier file of the year.
    static void ContinueEarlierDay(const platform::DateTime& date, CErtragValues& values, CErtragValues& carried);
    static bool CarryForward(const platform::DateTime& date, const CErtragValues& carried,
                             platform::AtomicFileBatch& batch);
};
