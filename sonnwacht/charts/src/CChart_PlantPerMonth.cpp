/*
 * The plant's month chart: the twelve months of SelectedYear, each from MonthTotal of that month's
 * last day file, with the year in the captions and a total line for the year.
 */
#include "sonnwacht/charts/CChart_PlantPerMonth.h"

#include "sonnwacht/charts/CChartSet.h"
#include "sonnwacht/charts/ChartTexts.h"

#include "sonnwacht/data/CErtragValues.h"

CChart_PlantPerMonth::CChart_PlantPerMonth(CChartSet& set)
    : CMonthChart(set, false)
{
}

int CChart_PlantPerMonth::ChartNumber(int) const
{
    return ChartNumbers::PlantPerMonth;
}

// The plant's month total of each month's last file, in kWh.
void CChart_PlantPerMonth::BuildData()
{
    // With Plain, a month without a file still has 0 kWh in its cell and is written "0", just like
    // a found zero.
    StoreYieldTable(MonthTable([](const CErtragValues& file, int) { return file.MonthTotal / 1000.0; }),
                    ZeroText::Plain);
}

void CChart_PlantPerMonth::WriteTitles()
{
    const std::string year = std::to_string(SelectedYear());
    WriteTotalLines("Gesamtertrag - Jahr: ");
    WriteCaptions([&](const std::string& axis) { return "Ertrag PV-Anlage - " + year + " " + axis; });
}
