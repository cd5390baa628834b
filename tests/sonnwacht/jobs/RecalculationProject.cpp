/*
 * Sets up the recalculation test project and reads back what a recalculation writes. The
 * constructor sets the project's first daily and yield dates to First, then writes one generated
 * logger day file for each of Days days. The helpers find a day's yield and logger files, read
 * every file under "Ertrag" and patch one yield file in place.
 */
#include "RecalculationProject.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CTestDataGenerator.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

const platform::DateTime RecalculationProject::First(2005, 12, 1);
const platform::DateTime RecalculationProject::Today(2006, 1, 9, 12, 0, 0);

RecalculationProject::RecalculationProject()
    : DataTestProject(23, 900, Today)
{
    SonnwachtContext::project().DateFirstTagesfiles = First;
    SonnwachtContext::project().DateFirstErtragfiles = First;
    // Days is 40, so from 1 December 2005 the loop writes 1 December to 9 January 2006, the day of
    // Today.
    for (int i = 0; i < Days; ++i) {
        const platform::DateTime day = First.addDays(i);
        CTestDataGenerator(wrDataYearFolder(day.year())).WriteDayFile(day);
    }
}

std::map<std::string, std::string> RecalculationProject::yieldFiles() const
{
    std::map<std::string, std::string> files;
    const fs::path root = projectPath() + "Ertrag";
    // Keys are relative to the "Ertrag" folder itself, so a test can compare the maps of two runs
    // entry by entry.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = readFile(entry.path().string());
    }
    return files;
}

std::string RecalculationProject::yekPath(const platform::DateTime& date) const
{
    return CErtragFile::PathOf(date);
}

std::string RecalculationProject::loggerPath(const platform::DateTime& date) const
{
    return CWrDataFile::PathOf(date);
}

void RecalculationProject::editYieldFile(const platform::DateTime& date, const std::string& from,
                                         const std::string& to) const
{
    std::string bytes = readFile(yekPath(date));
    const std::size_t at = bytes.find(from);
    // ASSERT_NE returns from this void function when it fails, so an absent from leaves the file
    // unwritten; the failure message shows the text that was looked for.
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
    writeFile(yekPath(date), bytes);
}
