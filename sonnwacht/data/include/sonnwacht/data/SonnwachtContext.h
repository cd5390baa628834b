#pragma once
// The process-wide home of what every data class reads without taking it as an argument:
// the open project's record, the data folder and Today, the program's start time taken
// as the current day. The application object sets them at start-up; the data classes
// only read them. No lock: the running job disables every command that would change them.

#include "platform/DateTime.h"

#include <string>

class CProjectParameters;

class SonnwachtContext {
public:
    // The one project record of the process.
    static CProjectParameters& project();

    // The data folder, without a trailing "/"; empty until set.
    static const std::string& dataFolder();
    static void setDataFolder(const std::string& folder);

    // The program's start time. Taken from platform::Clock on first use or by takeToday().
    static platform::DateTime today();
    // Today := platform::Clock::now(); tests fix the clock first.
    static void takeToday();
};
