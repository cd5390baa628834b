/*
 * Sets up a two-inverter test project. It points the project's first day and first yield dates at
 * First, copies a template project file into the data folder, writes one logger file per day from
 * First up to Today's date, then runs the yield recalculation. Each logger day holds 40
 * quarter-hour rows per inverter.
 */
#include "MeterProject.h"

#include "CErtragRecalculation.h"
#include "RecordingJobUi.h"

#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

const platform::DateTime MeterProject::First(2007, 6, 1);
const platform::DateTime MeterProject::Today(2007, 6, 15, 12, 0, 0);

MeterProject::MeterProject()
    : DataTestProject(2, 900, Today)
{
    CProjectParameters& project = SonnwachtContext::project();
    project.DateFirstTagesfiles = First;
    project.DateFirstErtragfiles = First;
    project.DatumLetzteZaehlerAnpassung = platform::DateTime(2007, 5, 31);
    fs::create_directories(dataFolder() + "/Projekte");
    writeFile(projectFile(), readFile(std::string(SW_TEST_DATA_DIR) + "/sonnwacht/data/Projekt.xmk"));
    // Compares against Today's date, not Today at noon, so 1 to 14 June are written and 15 June is
    // not; that is the 14 days Recalculate must report.
    for (platform::DateTime day = First; day < Today.date(); day = day.addDays(1))
        writeLoggerDay(day);
    RecordingJobUi ui;
    EXPECT_EQ(CErtragRecalculation::Recalculate(true, ui), 14);
}

std::string MeterProject::projectFile() const
{
    return CProjectFile::PathOf(SonnwachtContext::project().ProjectFileName);
}

void MeterProject::writeLoggerDay(const platform::DateTime& day) const
{
    wrDataYearFolder(day.year());
    auto record = std::make_unique<CWrDayData>();
    for (int row = 0; row < 40; ++row) {
        for (int j = 0; j < 2; ++j) {
            WrIntervalRow& r = record->row(j, row);
            // Row 0 starts at 08:00; row 39 at 8·3600 + 39·900 = 63900 s, which is 17:45.
            const int seconds = 8 * 3600 + row * 900;
            r.hour = seconds / 3600;
            r.minute = seconds / 60 % 60;
            r.interval = 900;
            r.address = j + 1;
            r.P_AC_WR = 100.0 * (j + 1);
            r.E_D_WR = row == 39 ? 0.0 : 10.0 * (j + 1);
        }
    }
    ASSERT_TRUE(CWrDataFile::Write(day, record.get(), 2));
}
