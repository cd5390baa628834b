#include "ChartTest.h"

#include "sonnwacht/charts/CChart_WrPerInterval.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CTestDataGenerator.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "Plotwerk.h"

#include <cmath>
#include <filesystem>

using platform::DateTime;

namespace {

class ChartValues : public ChartTest {
protected:
    // The test-data generator's 40 days (23 inverters, 900 s) from 1 December 2005, each entered
    // as the program enters a day; Today 31 January 2006.
    void openGeneratedDays()
    {
        open(23, 900, DateTime(2006, 1, 31, 18, 0), DateTime(2005, 12, 1));
        SonnwachtContext::project().Leistung_PV_kWp = 10.0;
        DateTime day(2005, 12, 1);
        for (int i = 0; i < 40; ++i, day = day.addDays(1)) {
            ASSERT_TRUE(CTestDataGenerator(m_project->wrDataYearFolder(day.year())).WriteDayFile(day));
            auto record = std::make_unique<CWrDayData>();
            ASSERT_TRUE(CWrDataFile::Read(day, record.get()));
            CErtragValues values;
            for (int w = 0; w < 23; ++w)
                values.DayValues[static_cast<std::size_t>(w)] = record->DaySums[static_cast<std::size_t>(w)];
            ASSERT_TRUE(CErtragFile::UpdateDayValues(day, &values));
        }
    }

    // Every interval block agrees with itself: as many labels as rows, rows as the array has.
    static void expectIntervalBlocksConsistent(const std::vector<HandedBlock>& handed, int rows, int spacing)
    {
        int intervalBlocks = 0;
        for (const HandedBlock& block : handed) {
            if (block.number < 400)
                continue;
            SCOPED_TRACE(block.number);
            ++intervalBlocks;
            EXPECT_EQ(block.rec->nValueCount, rows);
            EXPECT_EQ(block.rec->arrValues.size(), static_cast<std::size_t>(rows));
            EXPECT_EQ(block.grid.rows(), static_cast<std::size_t>(rows));
            EXPECT_EQ(block.rec->nLabelSpacing, spacing);
        }
        EXPECT_EQ(intervalBlocks, 8);
    }
};

} // namespace

TEST_F(ChartValues, TheGeneratedDaysInKWhAndMoney)
{
    openGeneratedDays();
    SonnwachtContext::project().Verguetung = 0.5;
    m_charts->SelectedDate = DateTime(2005, 12, 1);
    m_charts->RefreshCharts(true);
    std::vector<HandedBlock> handed = take();

    const HandedBlock* day = last(handed, 2);
    ASSERT_NE(day, nullptr);
    for (std::size_t d = 0; d < 31; ++d)
        EXPECT_EQ(day->cell(d, 1), "121,440") << d;
    EXPECT_EQ(day->cell(0, 0), ""); // column 0 is left to the chart window, which writes the labels
    EXPECT_EQ(day->rec->arrValues[0], " 1");
    EXPECT_EQ(day->rec->cstrTitle, "Gesamtertrag - Monat: 3764,64 kWh");
    EXPECT_EQ(std::string(day->rec->chName.c_str()), "Ertrag PV-Anlage - Dezember 2005 [ kWh ]");

    const HandedBlock* inverters = last(handed, 100);
    ASSERT_NE(inverters, nullptr);
    EXPECT_EQ(inverters->cell(0, 1), "0,000"); // inverter "1" feeds nothing in the generated days
    EXPECT_EQ(inverters->cell(0, 2), "0,480");
    EXPECT_EQ(inverters->rec->arrLabels[1], "WR: 2");

    const HandedBlock* months = last(handed, 3);
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(months->cell(11, 1), "3764,640");
    EXPECT_EQ(months->cell(10, 1), "0");
    EXPECT_EQ(months->rec->arrValues[2], "März");
    EXPECT_EQ(std::string(months->rec->chName.c_str()), "Ertrag PV-Anlage - 2005 [ kWh ]");

    const HandedBlock* years = last(handed, 4);
    ASSERT_NE(years, nullptr);
    ASSERT_EQ(years->rec->nValueCount, 11); // 2005 to 2015
    EXPECT_EQ(years->rec->arrValues.back(), " 2015");
    EXPECT_EQ(years->cell(0, 1), "3764,640");
    EXPECT_EQ(years->cell(1, 1), "1092,960");
    EXPECT_EQ(years->cell(2, 1), "0");
    EXPECT_EQ(years->rec->cstrTitle, "Gesamtertrag: 4857,60 kWh");

    const HandedBlock* perKWp = last(handed, 5);
    ASSERT_NE(perKWp, nullptr);
    EXPECT_EQ(perKWp->cell(0, 1), "376,464");
    EXPECT_EQ(perKWp->rec->nTitleVisible, 0);
    EXPECT_EQ(std::string(perKWp->rec->chName.c_str()), "Ertrag PV-Anlage pro kW [ kWh ]");

    // Interval chart of 1 December: 72 rows from 05:00, inverter "23" feeds 110 Wh per row.
    const HandedBlock* yield = last(handed, 1103);
    ASSERT_NE(yield, nullptr);
    ASSERT_EQ(yield->rec->nValueCount, 72);
    EXPECT_EQ(yield->rec->arrValues.front(), " 05:00");
    EXPECT_EQ(yield->rec->arrValues[4], " 06:00");
    EXPECT_EQ(yield->rec->arrValues.back(), " 22:00");
    EXPECT_EQ(yield->rec->nLabelSpacing, 4);
    EXPECT_EQ(yield->cell(0, 3), "0,110");
    EXPECT_EQ(yield->cell(71, 3), "7,920");
    EXPECT_EQ(yield->rec->cstrTitle, "Gesamtertrag - Tag: 121,44 kWh");
    const HandedBlock* voltage = last(handed, 403);
    ASSERT_NE(voltage, nullptr);
    EXPECT_EQ(voltage->cell(0, 3), "229,000"); // the row of 05:00: 100 + 19 + 5 x 22
    EXPECT_EQ(std::string(voltage->rec->chKurzbezeichnung.c_str()), "Spannung DC Wechselrichter - 1. Dezember 2005 [ V ]");
    EXPECT_EQ(std::string(voltage->rec->chName.c_str()), "Spannung DC Wechselrichter - 1. Dezember 2005 [ V ]");

    m_charts->OnPlotwerkCommand(PLOTWERK_CMD_SELECT2, 2);
    handed = take();
    day = last(handed, 2);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->cell(14, 1), "60,720");
    EXPECT_EQ(day->rec->cstrTitle, "Gesamtertrag - Monat: 1882,32 Euro");
    EXPECT_EQ(std::string(day->rec->chName.c_str()), "Ertrag PV-Anlage - Dezember 2005 [ EUR ]");
    EXPECT_EQ(last(handed, 5)->cell(0, 1), "188,232");
}

// A day whose file holds 0 shows "0,000", a day without file "0".
TEST_F(ChartValues, ADayOfZeroIsNotAMissingDay)
{
    openGeneratedDays();
    CErtragValues nothing;
    ASSERT_TRUE(CErtragFile::UpdateDayValues(DateTime(2006, 1, 20), &nothing));
    m_charts->SelectedDate = DateTime(2006, 1, 20);
    m_charts->RefreshCharts(true);
    const std::vector<HandedBlock> handed = take();
    const HandedBlock* day = last(handed, 2);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->cell(8, 1), "121,440");
    EXPECT_EQ(day->cell(9, 1), "0");
    EXPECT_EQ(day->cell(19, 1), "0,000");
    EXPECT_EQ(day->cell(20, 1), "0");
}

// A month whose only file lies on its 1st still has that file as its last one.
TEST_F(ChartValues, AMonthWhoseLastFileIsOnTheFirst)
{
    open(2, 900, DateTime(2008, 6, 1, 12, 0), DateTime(2008, 1, 1));
    CErtragValues values;
    values.DayValues[0] = 2000.0;
    ASSERT_TRUE(CErtragFile::UpdateDayValues(DateTime(2008, 3, 1), &values));
    m_charts->SelectedDate = DateTime(2008, 3, 1);
    m_charts->RefreshCharts(true);
    const std::vector<HandedBlock> handed = take();
    const HandedBlock* months = last(handed, 3);
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(months->cell(1, 1), "0");
    EXPECT_EQ(months->cell(2, 1), "2,000");
    EXPECT_EQ(months->cell(3, 1), "0");
}

// The settings dialog refreshes without reset after the interval changed: the interval chart
// is labelled anew and never has more rows than labels.
TEST_F(ChartValues, AChangedIntervalRelabelsTheIntervalChart)
{
    open(4, 600, DateTime(2008, 6, 1, 12, 0), DateTime(2008, 1, 1));
    m_charts->SelectedDate = DateTime(2008, 5, 5);
    m_charts->RefreshCharts(true);
    std::vector<HandedBlock> handed = take();
    expectIntervalBlocksConsistent(handed, 108, 6);

    SonnwachtContext::project().Intervall = 300;
    m_charts->RefreshCharts(false);
    handed = take();
    expectIntervalBlocksConsistent(handed, 216, 12);
    EXPECT_EQ(last(handed, 1100)->rec->arrValues[215], " 22:00");
    // Without a logger file every row of every inverter is zero.
    EXPECT_EQ(last(handed, 600)->cell(215, 4), "0,000");
    EXPECT_EQ(last(handed, 1100)->rec->cstrTitle, "Gesamtertrag - Tag: 0,00 kWh");
}

TEST_F(ChartValues, AnIntervalOverAnHourAndAPlantWithoutPowerDivideByNothing)
{
    open(2, 7200, DateTime(2008, 6, 1, 12, 0), DateTime(2008, 1, 1));
    SonnwachtContext::project().Leistung_PV_kWp = 0.0;
    CErtragValues values;
    values.DayValues[0] = 1500.0;
    ASSERT_TRUE(CErtragFile::UpdateDayValues(DateTime(2008, 2, 3), &values));
    m_charts->SelectedDate = DateTime(2008, 2, 3);
    m_charts->RefreshCharts(true);
    const std::vector<HandedBlock> handed = take();

    const HandedBlock* perKWp = last(handed, 5);
    ASSERT_NE(perKWp, nullptr);
    for (std::size_t row = 0; row < perKWp->grid.rows(); ++row)
        EXPECT_EQ(perKWp->cell(row, 1), "0") << row;
    EXPECT_EQ(last(handed, 4)->cell(0, 1), "1,500");

    expectIntervalBlocksConsistent(handed, 9, 1);
    const HandedBlock* yield = last(handed, 1100);
    EXPECT_EQ(yield->rec->arrValues[0], " 05:00");
    EXPECT_EQ(yield->rec->arrValues[1], " 07:00");
    EXPECT_EQ(yield->rec->arrValues[8], " 21:00");
}

// Year and month charts take the last file of their period up to Today, and nothing before the
// first yield date or after Today.
TEST_F(ChartValues, YearsAndMonthsTakeTheirLastFileWithinFirstDateAndToday)
{
    open(2, 300, DateTime(2008, 2, 10, 12, 0), DateTime(2006, 3, 10));
    auto write = [](const DateTime& day, double monthWh, double yearWh) {
        CErtragValues values;
        values.MonthValues[0] = monthWh;
        values.YearValues[0] = yearWh;
        values.YearValues[1] = 1000.0;
        std::filesystem::create_directories(std::filesystem::path(CErtragFile::PathOf(day)).parent_path());
        ASSERT_TRUE(CErtragFile::Write(day, &values));
    };
    write(DateTime(2006, 3, 9), 9000.0, 99000.0);     // before the first yield date: never read
    write(DateTime(2006, 12, 20), 5000.0, 40000.0);   // the end of 2006 is bridged back to it
    write(DateTime(2007, 6, 30), 7000.0, 20000.0);
    write(DateTime(2008, 1, 5), 3000.0, 3000.0);
    write(DateTime(2008, 2, 3), 2000.0, 5000.0);
    write(DateTime(2008, 2, 11), 4000.0, 7000.0);     // after Today in Today's month
    write(DateTime(2008, 3, 1), 8000.0, 15000.0);     // in a month after Today's
    m_charts->SelectedDate = DateTime(2008, 2, 1);
    m_charts->RefreshCharts(true);
    std::vector<HandedBlock> handed = take();

    const HandedBlock* years = last(handed, 4);
    ASSERT_NE(years, nullptr);
    ASSERT_EQ(years->rec->arrValues.size(), 11u); // 2006 to 2016
    EXPECT_EQ(years->cell(0, 1), "41,000");
    EXPECT_EQ(years->cell(1, 1), "21,000");
    EXPECT_EQ(years->cell(2, 1), "6,000"); // 3 February, not the 11th
    EXPECT_EQ(years->cell(3, 1), "0");
    const HandedBlock* inverterYears = last(handed, 300);
    EXPECT_EQ(inverterYears->cell(2, 1), "5,000");
    EXPECT_EQ(inverterYears->cell(2, 2), "1,000");
    EXPECT_EQ(inverterYears->rec->cstrTitle, "Gesamtertrag: 68,00 kWh");

    // 2008: January and February (the 11th taken as the last file of February: the search of a
    // month stops only after Today's month), March on is 0.
    const HandedBlock* months = last(handed, 3);
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(months->cell(0, 1), "3,000");
    EXPECT_EQ(months->cell(1, 1), "4,000");
    EXPECT_EQ(months->cell(2, 1), "0");

    // 2006: nothing before March; March is searched down to the 10th only.
    m_charts->SelectedDate = DateTime(2006, 5, 1);
    m_charts->RefreshCharts(false);
    handed = take();
    months = last(handed, 3);
    EXPECT_EQ(months->cell(1, 1), "0");
    EXPECT_EQ(months->cell(2, 1), "0");
    EXPECT_EQ(months->cell(11, 1), "5,000");
}
