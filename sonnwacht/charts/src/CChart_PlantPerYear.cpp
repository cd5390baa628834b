/*
 * The plant's year chart: YearTotal in kWh from each year's last day file, built entirely during
 * set-up and shown without navigation or date.
 */
#include "sonnwacht/charts/CChart_PlantPerYear.h"

#include "sonnwacht/data/CErtragValues.h"

CChart_PlantPerYear::CChart_PlantPerYear(CChartSet& set)
    : CYearChart(set, false)
{
}

int CChart_PlantPerYear::ChartNumber(int) const
{
    return ChartNumbers::PlantPerYear;
}

void CChart_PlantPerYear::SetupChart()
{
    // The order matters: fields and hidden buttons come first, then the values, because
    // WriteTotalLines reads the totals they leave.
    SetupCommonFields("[ Jahr ]");
    HideNavigation();
    BuildData();
    WriteTotalLines("Gesamtertrag: ");
    WriteCaptions([](const std::string& axis) { return "Ertrag PV-Anlage " + axis; });
}

void CChart_PlantPerYear::BuildData()
{
    StoreYieldTable(YearTable([](const CErtragValues& file, int) { return file.YearTotal / 1000.0; }),
                    ZeroText::Plain);
}
