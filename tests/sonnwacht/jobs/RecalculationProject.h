#pragma once
// A project of the test-data generator's 23 inverters at 900 s, with the logger day files of
// 1 December 2005 to 9 January 2006 in "WrData", first daily-file date 1 December 2005 and
// Today 9 January 2006 at noon.

#include "DataTestProject.h"

#include "platform/DateTime.h"

#include <map>
#include <string>

class RecalculationProject : public DataTestProject {
public:
    RecalculationProject();

    static const platform::DateTime First;
    static const platform::DateTime Today;
    static constexpr int Days = 40;

    // Every file below "Ertrag" by its path relative to the project folder, with its bytes.
    std::map<std::string, std::string> yieldFiles() const;
    std::string yekPath(const platform::DateTime& date) const;
    std::string loggerPath(const platform::DateTime& date) const;
    // Replaces the first occurrence of from by to in the day's yield file.
    void editYieldFile(const platform::DateTime& date, const std::string& from, const std::string& to) const;
};
