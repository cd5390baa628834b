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

void CChart_PlantPerMonth::BuildData()
{
    StoreYieldTable(MonthTable([](const CErtragValues& file, [[maybe_unused]] int s) { return file.MonthTotal / 1000.0; }),
                    ZeroText::Plain);
}

void CChart_PlantPerMonth::WriteTitles()
{
    const int year = SelectedYear();
    WriteTotalLines("Gesamtertrag - Jahr: ");
    WriteCaptions([year](const std::string& axis) { return "Ertrag PV-Analge - " + std::to_string(year) + " " + axis; });
}
