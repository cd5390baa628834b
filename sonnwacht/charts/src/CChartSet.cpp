/*
 * Owns the eight chart objects, the shared SelectedDate and its previous value, the display mode
 * and the file cache, and routes chart-window commands to the objects. A refresh runs every
 * object's Update in a fixed order inside one cache scope. While isJobRunning holds, commands are
 * ignored. The display-mode choice reaches every object. The sync code lets the other dated charts
 * follow a date change, either with the new date only or with a full rebuild. Hand-overs go
 * through a callback that may be unset.
 */
#include "sonnwacht/charts/CChartSet.h"

#include "sonnwacht/charts/CChart_PlantPerDay.h"
#include "sonnwacht/charts/CChart_PlantPerMonth.h"
#include "sonnwacht/charts/CChart_PlantPerYear.h"
#include "sonnwacht/charts/CChart_PlantPerYearKWp.h"
#include "sonnwacht/charts/CChart_WrPerDay.h"
#include "sonnwacht/charts/CChart_WrPerInterval.h"
#include "sonnwacht/charts/CChart_WrPerMonth.h"
#include "sonnwacht/charts/CChart_WrPerYear.h"
#include "sonnwacht/charts/ChartNumbers.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "Plotwerk.h"

#include "platform/Clock.h"
#include "platform/GuiBridge.h"
#include "platform/MessageService.h"

// PreviousSelectedDate copies SelectedDate, which needs SelectedDate to be declared before it,
// since members are initialised in declaration order; each chart object receives this set by
// reference.
CChartSet::CChartSet()
    : SelectedDate(platform::Clock::now())
    , PreviousSelectedDate(SelectedDate)
    , m_plantPerDay(std::make_unique<CChart_PlantPerDay>(*this))
    , m_wrPerDay(std::make_unique<CChart_WrPerDay>(*this))
    , m_plantPerMonth(std::make_unique<CChart_PlantPerMonth>(*this))
    , m_wrPerMonth(std::make_unique<CChart_WrPerMonth>(*this))
    , m_plantPerYear(std::make_unique<CChart_PlantPerYear>(*this))
    , m_wrPerYear(std::make_unique<CChart_WrPerYear>(*this))
    , m_plantPerYearKWp(std::make_unique<CChart_PlantPerYearKWp>(*this))
    , m_wrPerInterval(std::make_unique<CChart_WrPerInterval>(*this))
{
}

CChartSet::~CChartSet() = default;

void CChartSet::handOver(int chartNumber, CLayoutor_PARAMETERS* block) const
{
    // Without a registered callback the block is dropped without notice.
    if (m_handOver)
        m_handOver(chartNumber, block); // a chart number no window carries is no error
}

// The chart objects live on the GUI thread; a worker waits there until the refresh is done.
void CChartSet::RefreshCharts(bool reset)
{
    if (platform::GuiBridge::isGuiThread())
        refreshOnGuiThread(reset);
    else
        platform::GuiBridge::run([this, reset] { refreshOnGuiThread(reset); });
}

void CChartSet::refreshOnGuiThread(bool reset)
{
    // The scope makes each day file be read once for the whole refresh. With reset, every object's
    // ResetSetup is called before any Update runs.
    CChartFileCache::Scope refresh(m_files);
    CChartObject* const order[] = {m_plantPerDay.get(), m_wrPerDay.get(), m_plantPerMonth.get(),
                                   m_wrPerMonth.get(), m_plantPerYear.get(), m_wrPerYear.get(),
                                   m_plantPerYearKWp.get(), m_wrPerInterval.get()};
    if (reset) {
        for (CChartObject* chart : order)
            chart->ResetSetup();
    }
    for (CChartObject* chart : order)
        chart->Update();
}

bool CChartSet::CheckSelectedDate(const platform::DateTime& picked) const
{
    // The lower bound is the date part of DateFirstTagesfiles and the upper bound is today; each
    // rejection shows its own message box and returns false.
    const CProjectParameters& project = SonnwachtContext::project();
    if (picked < project.DateFirstTagesfiles.date()) {
        platform::messageBox("Fehler!\n\nAusgewähltes Datum liegt vor Datum des ersten Tagesfiles-Datensatzes.");
        return false;
    }
    if (picked > SonnwachtContext::today()) {
        platform::messageBox("Fehler!\n\nAusgewähltes Datum liegt nach aktuellem Datum.");
        return false;
    }
    return true;
}

long CChartSet::OnPlotwerkCommand(int code, int chartNumber)
{
    // The recalculation of the yield files moves them away while it runs.
    if (isJobRunning())
        return 0;
    // The dispatch works in this order: the two select codes change the display mode for all
    // objects, CHART_CMD_SYNC lets the others follow a date change, and every other code goes to
    // the object that owns the chart number. A number with no owner is ignored.
    CChartFileCache::Scope command(m_files);
    if (code == PLOTWERK_CMD_SELECT1 || code == PLOTWERK_CMD_SELECT2)
        chooseDisplayMode(code, chartNumber);
    else if (code == CHART_CMD_SYNC)
        keepInStep(chartNumber);
    else if (CChartObject* owner = ownerOf(chartNumber))
        owner->OnChartCommand(code, chartNumber);
    return 0;
}

void CChartSet::chooseDisplayMode(int code, int chartNumber)
{
    // Choosing the current mode again does nothing. Otherwise the code itself is stored as
    // DisplayMode before the objects get the command, so their Show already uses the new mode.
    if (code == DisplayMode)
        return;
    DisplayMode = code;
    CChartObject* const order[] = {m_plantPerDay.get(), m_plantPerMonth.get(), m_plantPerYear.get(),
                                   m_wrPerDay.get(), m_wrPerMonth.get(), m_wrPerYear.get(),
                                   m_plantPerYearKWp.get(), m_wrPerInterval.get()};
    for (CChartObject* chart : order)
        chart->OnChartCommand(code, chartNumber);
}

CChartObject* CChartSet::ownerOf(int n)
{
    using namespace ChartNumbers;
    // Numbers 2 to 5 match exactly, then the hundreds ranges: 203 goes to the per-inverter month
    // chart, 750 to the interval chart, and 1200 to none.
    if (n == PlantPerDay) return m_plantPerDay.get();
    if (n == PlantPerMonth) return m_plantPerMonth.get();
    if (n == PlantPerYear) return m_plantPerYear.get();
    if (n == PlantPerYearKWp) return m_plantPerYearKWp.get();
    if (isWrPerDay(n)) return m_wrPerDay.get();
    if (isWrPerMonth(n)) return m_wrPerMonth.get();
    if (isWrPerYear(n)) return m_wrPerYear.get();
    if (isInterval(n)) return m_wrPerInterval.get();
    return nullptr;
}

// After chart `chartNumber` changed SelectedDate: the charts of the same period get the new date
// only, the others are rebuilt; the interval chart always follows.
void CChartSet::keepInStep(int chartNumber)
{
    using namespace ChartNumbers;
    // Only the day, month and interval charts change the date; year charts and unknown numbers
    // make no chart follow.
    const bool known = chartNumber == PlantPerDay || chartNumber == PlantPerMonth || isWrPerDay(chartNumber)
        || isWrPerMonth(chartNumber) || isInterval(chartNumber);
    if (!known)
        return;
    const bool sameYear = SelectedDate.year() == PreviousSelectedDate.year();
    // sameMonth needs sameYear as well, so the same month in two different years counts as a
    // change.
    const bool sameMonth = sameYear && SelectedDate.month() == PreviousSelectedDate.month();
    // Month charts are compared by year and day charts by month; the interval chart is rebuilt
    // unless it sent the command itself.
    followMonthCharts(chartNumber, sameYear);
    followDayCharts(chartNumber, sameMonth);
    if (!isInterval(chartNumber))
        m_wrPerInterval->Update();
}

// A change from the plant month chart moves the per-inverter month pages, and the reverse; a
// change from a day chart or the interval chart moves both. Within the same year only the date is
// sent, otherwise the chart is rebuilt: a step from March to April of one year only sends dates,
// while a step to March of the year before rebuilds.
void CChartSet::followMonthCharts(int chartNumber, bool sameYear)
{
    using namespace ChartNumbers;
    if (chartNumber == PlantPerMonth) {
        if (sameYear)
            m_wrPerMonth->SendDateOnlyToPages();
        else
            m_wrPerMonth->Update();
    } else if (isWrPerMonth(chartNumber)) {
        if (sameYear)
            m_plantPerMonth->SendDateOnly({PlantPerMonth});
        else
            m_plantPerMonth->Update();
    } else if (sameYear) { // a day or the interval chart
        m_plantPerMonth->SendDateOnly({PlantPerMonth});
        m_wrPerMonth->SendDateOnlyToPages();
    } else {
        m_plantPerMonth->Update();
        m_wrPerMonth->Update();
    }
}

// The day-chart counterpart of followMonthCharts, compared by month instead of by year.
void CChartSet::followDayCharts(int chartNumber, bool sameMonth)
{
    using namespace ChartNumbers;
    if (chartNumber == PlantPerDay) {
        if (sameMonth)
            m_wrPerDay->SendDateOnlyToPages();
        else
            m_wrPerDay->Update();
    } else if (isWrPerDay(chartNumber)) {
        if (sameMonth)
            m_plantPerDay->SendDateOnly({PlantPerDay});
        else
            m_plantPerDay->Update();
    } else if (sameMonth) { // a month or the interval chart
        m_plantPerDay->SendDateOnly({PlantPerDay});
        m_wrPerDay->SendDateOnlyToPages();
    } else {
        m_plantPerDay->Update();
        m_wrPerDay->Update();
    }
}
