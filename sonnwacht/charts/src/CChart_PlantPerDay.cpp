/*
 * The plant's day chart: one value per day of SelectedDate's month, with the month name and year
 * in the captions and a total line for the month.
 */
#include "sonnwacht/charts/CChart_PlantPerDay.h"

#include "sonnwacht/charts/CChartSet.h"
#include "sonnwacht/charts/ChartTexts.h"

#include "sonnwacht/data/CErtragValues.h"

CChart_PlantPerDay::CChart_PlantPerDay(CChartSet& set)
    : CDayChart(set, false)
{
}

int CChart_PlantPerDay::ChartNumber(int) const
{
    return ChartNumbers::PlantPerDay;
}

// The plant's day yield of each day's file, in kWh.
void CChart_PlantPerDay::BuildData()
{
    // ThirdTotal of each day's file divided by 1000. Days without a file, and positions that are
    // no day of the month, are written "0" rather than left empty.
    StoreYieldTable(DayTable([](const CErtragValues& file, int) { return file.ThirdTotal / 1000.0; }),
                    ZeroText::MissingAsZero);
}

void CChart_PlantPerDay::WriteTitles()
{
    const platform::DateTime& date = Set().SelectedDate;
    // The period text is the long month name, a blank and the four-digit year, and it sits between
    // the caption text and the axis text.
    const std::string period = ChartTexts::monthName(date.month()) + " " + std::to_string(date.year());
    WriteTotalLines("Gesamtertrag - Monat: ");
    WriteCaptions([&](const std::string& axis) { return "Ertrag PV-Anlage - " + period + " " + axis; });
}
