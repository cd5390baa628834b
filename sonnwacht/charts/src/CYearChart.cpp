/*
 * Base of the year-per-column charts. The columns run from the year of the first yield file,
 * Update builds nothing after the first setup, only the select commands redraw, and navigation
 * codes are ignored.
 */
#include "sonnwacht/charts/CYearChart.h"

#include "sonnwacht/charts/CChartFileCache.h"
#include "sonnwacht/charts/ChartTexts.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "Plotwerk.h"

#include <algorithm>

using platform::DateTime;

CYearChart::CYearChart(CChartSet& set, bool perInverter)
    : CChartObject(set, perInverter)
{
}

int CYearChart::FirstYear()
{
    return Project().DateFirstErtragfiles.year();
}

int CYearChart::YearCount()
{
    // At least 11 columns: first 2015 and Today in 2024 give max(10, 9) + 1 = 11, while first 2005
    // gives 19 + 1 = 20.
    return std::max(10, SonnwachtContext::today().year() - FirstYear()) + 1;
}

void CYearChart::Update()
{
    if (!m_setUp) {
        m_setUp = true;
        SetupChart();
    }
    Show();
}

void CYearChart::OnChartCommand(int code, int)
{
    if (code == PLOTWERK_CMD_SELECT1 || code == PLOTWERK_CMD_SELECT2)
        Show();
}

void CYearChart::FillXLabels(CLayoutor_PARAMETERS& rec)
{
    for (int i = 0; i < YearCount(); ++i)
        rec.arrValues.push_back(ChartTexts::blankNumber(FirstYear() + i));
}

// Walks back from the year's last day (Today in Today's year) over the days without a file.
const CErtragValues* CYearChart::LastFileOfYear(int year)
{
    const DateTime today = SonnwachtContext::today().date();
    if (year > today.year())
        return nullptr;
    // Days before the first yield file or in another year are never asked of the cache.
    const DateTime start = std::max(DateTime(year, 1, 1), Project().DateFirstErtragfiles.date());
    for (DateTime day = year == today.year() ? today : DateTime(year, 12, 31); day.isValid() && day >= start;
         day = day.addDays(-1)) {
        if (const CErtragValues* file = Files().ertrag(day))
            return file;
    }
    return nullptr;
}

void CYearChart::HideNavigation()
{
    SetButtonVisibility({3, 4, 5, 6, 7, 8, 9, 10}, 0);
}
