/*
 * Implements the chart fixture. open builds a throw-away project and a chart set whose hand-over
 * copies each block into m_handed, and the helpers read that log back. take drains the log, so
 * each check sees only the blocks handed over since the previous take.
 */
#include "ChartTest.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

bool HandedBlock::isDateOnly() const
{
    // A default-constructed record is the reference: a block counts as date-only when it came
    // without a grid, every compared field matches the reference, and only the date differs.
    const CLayoutor_PARAMETERS fresh;
    return !hasGrid && rec->nChartType == fresh.nChartType && rec->arrValues.empty() && rec->arrLabels.empty()
        && rec->chName == fresh.chName && rec->cstrTitle == fresh.cstrTitle && rec->nButtonFlags == fresh.nButtonFlags
        && rec->nRadioChoice == fresh.nRadioChoice && rec->codtDate != fresh.codtDate;
}

void ChartTest::open(int inverters, int intervall, const platform::DateTime& today, const platform::DateTime& first,
                     int rowsPerChart)
{
    // The chart set goes first so it never outlives the project it was built on; TearDown keeps
    // the same order.
    m_charts.reset();
    m_project.reset(); // its end resets the context: before the next project opens
    m_project = std::make_unique<DataTestProject>(inverters, intervall, today);
    CProjectParameters& project = SonnwachtContext::project();
    project.DateFirstTagesfiles = first;
    project.DateFirstErtragfiles = first;
    project.RowsPerChart = rowsPerChart;
    project.SetPaths();

    m_charts = std::make_unique<CChartSet>();
    m_charts->setHandOver([this](int number, CLayoutor_PARAMETERS* rec) {
        // The record is copied because rec belongs to the caller. hasGrid keeps whether a grid was
        // passed, since an empty copied grid could not show that.
        HandedBlock block{number, std::make_unique<CLayoutor_PARAMETERS>(*rec), {}, rec->pSafeArray != nullptr};
        if (rec->pSafeArray)
            block.grid = *rec->pSafeArray;
        m_handed.push_back(std::move(block));
        // Every block is reported as taken over.
        return true;
    });
}

void ChartTest::TearDown()
{
    m_charts.reset();
    m_project.reset();
}

std::vector<HandedBlock> ChartTest::take()
{
    // exchange returns the log and leaves m_handed empty in one step.
    return std::exchange(m_handed, {});
}

std::set<int> ChartTest::numbers(const std::vector<HandedBlock>& blocks)
{
    std::set<int> result;
    for (const HandedBlock& block : blocks)
        result.insert(block.number);
    return result;
}

const HandedBlock* ChartTest::last(const std::vector<HandedBlock>& blocks, int number)
{
    // Searched from the back, so a chart handed over more than once yields its latest block.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if (it->number == number)
            return &*it;
    }
    return nullptr;
}
