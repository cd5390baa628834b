/*
 * The per-inverter day chart: each inverter's value for every day of SelectedDate's month, spread
 * over pages whose chart numbers are 100 plus the page.
 */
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

void CChart_WrPerDay::BuildData()
{
    // s counts the inverters over all pages, not within one page, so DayValues is indexed by the
    // inverter's overall position; days without a file are written "0".
    StoreYieldTable(DayTable([](const CErtragValues& file, [[maybe_unused]] int s) { return file.DayValues[static_cast<std::size_t>(s)] / 1000.0; }),
                    ZeroText::MissingAsZero);
}

void CChart_WrPerDay::WriteTitles()
{
    // The date is copied, so the captions use the SelectedDate of this call.
    const platform::DateTime date = Set().SelectedDate;
    const std::string month = ChartTexts::monthName(date.month());
    WriteTotalLines("Gesamtertrag - Monat: ");
    WriteCaptions([&](const std::string& axis) { return "Ertrag Wechselrichter - " + month + " " + std::to_string(date.year()) + " " + axis; });
}
