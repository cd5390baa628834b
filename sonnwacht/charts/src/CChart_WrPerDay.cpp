#include "sonnwacht/charts/CChart_WrPerDay.h"

#include "sonnwacht/charts/CChartSet.h"
#include "sonnwacht/charts/ChartTexts.h"

#include "sonnwacht/data/CErtragValues.h"

CChart_WrPerDay::CChart_WrPerDay(CChartSet& set)
    : CDayChart(set, true)
{
}

int CChart_WrPerDay::ChartNumber(int page) const
{
    return ChartNumbers::WrPerDay + page;
}

// Each inverter's day value of each day's file, in kWh.
void CChart_WrPerDay::BuildData()
{
    StoreYieldTable(DayTable([](const CErtragValues& file, int s) {
                        return file.DayValues[static_cast<std::size_t>(s)] / 1000.0;
                    }),
                    ZeroText::MissingAsZero);
}

void CChart_WrPerDay::WriteTitles()
{
    const platform::DateTime& date = Set().SelectedDate;
    const std::string period = ChartTexts::monthName(date.month()) + " " + std::to_string(date.year());
    WriteTotalLines("Gesamtertrag - Monat: ");
    WriteCaptions([&](const std::string& axis) { return "Ertrag Wechselrichter - " + period + " " + axis; });
}
