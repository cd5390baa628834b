#pragma once
// Writes synthetic logger day files (23 inverters, 900-second interval) for trying out the
// data layer without a logger. A project that reads them must be set to 23 inverters and
// an interval of 900 seconds.

#include "platform/DateTime.h"

#include <string>

class CTestDataGenerator {
public:
    explicit CTestDataGenerator(std::string outputFolder);
    virtual ~CTestDataGenerator() = default;

    // The files of 40 days from 1 December 2005 on (up to the first failure, which has its
    // message), then "Fertig!". Always true. For a window that calls the generator.
    bool GenerateDays();
    // The same files without "Fertig!": true when every one was written; the first failure
    // ends the run. For the command-line tool.
    bool WriteDays();
    // The day's file in the output folder; false with "Fehler beim Öffnen der Datei!", the
    // file's path and the reason when it cannot be created.
    bool WriteDayFile(const platform::DateTime& date);
    // The path of the first of the 40 day files that stands in the output folder already;
    // empty when none does.
    std::string FirstExistingDayFile() const;

    const std::string& outputFolder() const { return m_outputFolder; }

private:
    std::string DayFilePath(const platform::DateTime& date) const;

    std::string m_outputFolder;
};
