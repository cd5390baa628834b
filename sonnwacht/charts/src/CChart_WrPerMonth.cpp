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

// Each inverter's month value of each month's last file, in kWh.
void CChart_WrPerMonth::BuildData()
{
    StoreYieldTable(MonthTable([](const CErtragValues& file, int s) {
                        return file.MonthValues[static_cast<std::size_t>(s)] / 1000.0;
                    }),
                    ZeroText::Plain);
}

void CChart_WrPerMonth::WriteTitles()
{
    const std::string year = std::to_string(SelectedYear());
    WriteTotalLines("Gesamtertrag - Jahr: ");
    WriteCaptions([&](const std::string& axis) { return "Ertrag Wechselrichter - " + year + " " + axis; });
}
