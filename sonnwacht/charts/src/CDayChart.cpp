/*
 * Base of the day-per-column charts of the selected month: Month-period navigation, 31 day labels
 * and a day's yield file from the file cache.
 */
#include "sonnwacht/charts/CDayChart.h"

#include "sonnwacht/charts/CChartFileCache.h"
#include "sonnwacht/charts/CChartSet.h"
#include "sonnwacht/charts/ChartTexts.h"

using platform::DateTime;

CDayChart::CDayChart(CChartSet& set, bool perInverter)
    : CDatedChart(set, perInverter, ChartPeriod::Month)
{
}

void CDayChart::SetupChart()
{
    SetupCommonFields("[ Tag ]");
    SetButtonVisibility({9, 10}, 1);
}

void CDayChart::FillXLabels(CLayoutor_PARAMETERS& rec)
{
    for (int d = 1; d <= 31; ++d)
        rec.arrValues.push_back(ChartTexts::blankNumber(d));
}

// Every day of the month is tried, whatever DateFirstErtragfiles and Today say.
const CErtragValues* CDayChart::FileOfDay(int day)
{
    const DateTime& selected = Set().SelectedDate;
    const DateTime date(selected.year(), selected.month(), day);
    // A day the month lacks, such as 30 in February, makes an invalid date and gives nullptr
    // without a lookup.
    return date.isValid() ? Files().ertrag(date) : nullptr;
}
