/*
 * Base of the month-per-column charts of the selected year: Year-period navigation, twelve
 * month-name labels and the lookup of the last yield file of a month, whose month values run up to
 * that file's day.
 */
#include "sonnwacht/charts/CMonthChart.h"

#include "sonnwacht/charts/CChartFileCache.h"
#include "sonnwacht/charts/CChartSet.h"
#include "sonnwacht/charts/ChartTexts.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

using platform::DateTime;

CMonthChart::CMonthChart(CChartSet& set, bool perInverter)
    : CDatedChart(set, perInverter, ChartPeriod::Year)
{
}

void CMonthChart::SetupChart()
{
    SetupCommonFields("[ Monat ]");
    SetButtonVisibility({5, 8, 9, 10}, 1);
}

void CMonthChart::FillXLabels(CLayoutor_PARAMETERS& rec)
{
    for (int m = 1; m <= 12; ++m)
        rec.arrValues.push_back(ChartTexts::monthName(m));
}

int CMonthChart::SelectedYear() const
{
    return Set().SelectedDate.year();
}

// From the 31st down: the first file found. No search before DateFirstErtragfiles or in a
// month after Today's.
const CErtragValues* CMonthChart::LastFileOfMonth(int year, int month)
{
    const DateTime first = Project().DateFirstErtragfiles.date();
    const DateTime today = SonnwachtContext::today();
    for (int d = 31; d >= 1; --d) {
        const DateTime day(year, month, d);
        if (!day.isValid())
            continue;
        // With the first file on 15 March, March is searched from the 31st down to the 15th and
        // gives nullptr at the 14th. With Today in May, June of Today's year stops at once.
        if (day < first || (year >= today.year() && month > today.month()))
            return nullptr;
        if (const CErtragValues* file = Files().ertrag(day))
            return file;
    }
    return nullptr;
}
