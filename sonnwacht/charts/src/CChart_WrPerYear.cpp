/*
 * Per-inverter year chart: each inverter's year values in kWh per year, built once at setup, with
 * navigation hidden.
 */
#include "sonnwacht/charts/CChart_WrPerYear.h"

#include "sonnwacht/data/CErtragValues.h"

CChart_WrPerYear::CChart_WrPerYear(CChartSet& set)
    : CYearChart(set, true)
{
}

int CChart_WrPerYear::ChartNumber(int page) const
{
    return ChartNumbers::WrPerYear + page;
}

void CChart_WrPerYear::SetupChart()
{
    // CYearChart::Update calls SetupChart only on its first run and otherwise only shows, so the
    // table is built once here.
    BuildData();
    SetupCommonFields("[ Jahr ]");
    HideNavigation();
    WriteTotalLines("Gesamtertrag: ");
    WriteCaptions([](const std::string& axis) { return "Ertrag PV-Anlage " + axis; });
}

void CChart_WrPerYear::BuildData()
{
    StoreYieldTable(YearTable([](const CErtragValues& file, int s) {
                        return file.YearValues[static_cast<std::size_t>(s)] / 1000.0;
                    }),
                    ZeroText::Plain);
}
