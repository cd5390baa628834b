/*
 * The plant's year chart per kW: each year's YearTotal in kWh divided by Leistung_PV_kWp, built
 * during set-up with no navigation, no date and no total line.
 */
#include "sonnwacht/charts/CChart_PlantPerYearKWp.h"

#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"

CChart_PlantPerYearKWp::CChart_PlantPerYearKWp(CChartSet& set)
    : CYearChart(set, false)
{
}

int CChart_PlantPerYearKWp::ChartNumber(int) const
{
    return ChartNumbers::PlantPerYearKWp;
}

void CChart_PlantPerYearKWp::SetupChart()
{
    SetupCommonFields("[ Jahr ]");
    HideNavigation();
    BuildData();
    // A plant chart has only page 0; both its blocks hide the title, and WriteTotalLines is never
    // called for this chart.
    for (ChartBlock* block : {&PageRef(0).kwh, &PageRef(0).money})
        block->rec.nTitleVisible = 0;
    WriteCaptions([](const std::string& axis) { return "Ertrag PV-Anlage pro kW " + axis; });
}

// A plant without installed power (0 or less) shows 0 instead of an infinite yield.
void CChart_PlantPerYearKWp::BuildData()
{
    // Leistung_PV_kWp is read once per build, and a year chart builds only at set-up, so a changed
    // value shows after the next set-up.
    const double kWp = Project().Leistung_PV_kWp;
    StoreYieldTable(YearTable([kWp](const CErtragValues& file, int) {
                        return kWp > 0.0 ? file.YearTotal / 1000.0 / kWp : 0.0;
                    }),
                    ZeroText::Plain);
}
