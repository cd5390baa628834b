/*
 * Base of the charts tied to the set's SelectedDate. A navigation button or a picked date changes
 * that shared date, the chart rebuilds its data, titles and date field, and it then passes
 * CHART_CMD_SYNC to the set. Button states follow DateNavigation for the chart's period. Setup
 * runs once, on the first Update.
 */
#include "sonnwacht/charts/CDatedChart.h"

#include "sonnwacht/charts/CChartSet.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "Plotwerk.h"

CDatedChart::CDatedChart(CChartSet& set, bool perInverter, ChartPeriod period)
    : CChartObject(set, perInverter)
    , m_period(period)
{
}

void CDatedChart::Update()
{
    if (!m_setUp) {
        m_setUp = true;
        SetupChart();
    }
    // Each page has a kWh and a money record, and both get the same button states before the data
    // is rebuilt.
    for (int k = 0; k < PageCount(); ++k) {
        SetNavigationButtons(PageRef(k).kwh.rec);
        SetNavigationButtons(PageRef(k).money.rec);
    }
    BuildData();
    WriteTitles();
    WriteDate();
    Show();
}

void CDatedChart::SetNavigationButtons(CLayoutor_PARAMETERS& rec)
{
    const DateNavigation::ButtonStates states = DateNavigation::enabledButtons(
        m_period, Set().SelectedDate, Project().DateFirstErtragfiles, SonnwachtContext::today());
    for (std::size_t i = 0; i < states.size(); ++i) {
        // A state of -1 marks a button the period does not use and leaves its flag as it was.
        // Button i's flag sits at index 2*i+1, so entries 0 to 7 land on indexes 1, 3 up to 15.
        if (states[i] >= 0)
            rec.nButtonFlags[2 * i + 1] = states[i];
    }
}

void CDatedChart::WriteDate()
{
    // Only the date part goes to the pages, and the time of SelectedDate is dropped.
    const layoutor::DatedValue date(Set().SelectedDate.date());
    for (int k = 0; k < PageCount(); ++k) {
        PageRef(k).kwh.rec.codtDate = date;
        PageRef(k).money.rec.codtDate = date;
    }
}

bool CDatedChart::SamePeriod() const
{
    const CChartSet& set = Set();
    const platform::DateTime& now = set.SelectedDate;
    const platform::DateTime& before = set.PreviousSelectedDate;
    switch (m_period) {
    case ChartPeriod::Year: return now.year() == before.year();
    case ChartPeriod::Month: return now.year() == before.year() && now.month() == before.month();
    case ChartPeriod::Day: return false; // a picked day is always shown anew
    }
    return false;
}

void CDatedChart::OnChartCommand(int code, int chartNumber)
{
    if (code == PLOTWERK_CMD_SELECT1 || code == PLOTWERK_CMD_SELECT2)
        Show();
    else if (code >= PLOTWERK_CMD_PREV1 && code <= PLOTWERK_CMD_NEXT4)
        Navigate(code, chartNumber);
    else if (code < 0)
        Pick(code, chartNumber);
    // Other codes never come from a chart window.
}

void CDatedChart::Navigate(int code, int chartNumber)
{
    if (!DateNavigation::isShown(m_period, code))
        return;
    CChartSet& set = Set();
    set.PreviousSelectedDate = set.SelectedDate;
    set.SelectedDate = DateNavigation::step(m_period, code, set.SelectedDate, Project().DateFirstErtragfiles,
                                            SonnwachtContext::today());
    Update();
    set.OnPlotwerkCommand(CHART_CMD_SYNC, chartNumber);
}

void CDatedChart::Pick(int code, int chartNumber)
{
    CChartSet& set = Set();
    set.PreviousSelectedDate = set.SelectedDate;
    // The chart sends a picked date as a negative day count from PLOTWERK_DATE_EPOCH, so code -3
    // gives the epoch plus three days.
    const platform::DateTime picked = PLOTWERK_DATE_EPOCH.addDays(-static_cast<std::int64_t>(code));
    // A date before year 100 is invalid and sorts before every first date.
    if (!set.CheckSelectedDate(picked)) {
        // Puts the shown date back into the picking chart's date field.
        SendDateOnly({chartNumber});
        return;
    }
    set.SelectedDate = picked;
    // Within the same year or month the data need not change, so only the date field is sent: to
    // every page for a per-inverter chart, otherwise to the picking chart.
    if (SamePeriod()) {
        if (IsPerInverter())
            SendDateOnlyToPages();
        else
            SendDateOnly({chartNumber});
    } else {
        Update();
    }
    set.OnPlotwerkCommand(CHART_CMD_SYNC, chartNumber);
}
