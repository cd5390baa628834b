/*
 * Fills the per-inverter month chart of the selected year with each inverter's month values from
 * the day-yield files, in kWh, and titles it with that year.
 */
#include "sonnwacht/charts/CChart_WrPerMonth.h"

#include "sonnwacht/charts/CChartSet.h"
#include "sonnwacht/charts/ChartTexts.h"

#include "sonnwacht/data/CErtragValues.h"

CChart_WrPerMonth::CChart_WrPerMonth(CChartSet& set)
    : CMonthChart(set, true)
{
}

int CChart_WrPerMonth::ChartNumber(int page) const
{
    return ChartNumbers::WrPerMonth + page;
}

void CChart_WrPerMonth::BuildData()
{
    // Month values are stored in Wh, and dividing by 1000 gives kWh, so 12345 Wh shows as 12.345.
    StoreYieldTable(MonthTable([](const CErtragValues& file, [[maybe_unused]] int s) { return file.MonthValues[static_cast<std::size_t>(s)] / 1000.0; }),
                    ZeroText::Plain);
}

void CChart_WrPerMonth::WriteTitles()
{
    const int year = SelectedYear();
    WriteTotalLines("Gesamtertrag - Jahr: ");
    WriteCaptions([year](const std::string& axis) { return "Ertrag Wechselrichter - " + std::to_string(year) + " " + axis; });
}
