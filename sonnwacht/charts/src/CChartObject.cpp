/*
 * Shared machinery of every chart object: the pages of kWh and money blocks, the split of
 * inverters over pages, the turning of a yield table into value texts and totals, the fixed record
 * fields, and the hand-over to the chart windows through the chart set. A subclass builds a
 * YieldTable, passes it to StoreYieldTable and then writes its titles. Show hands over, for each
 * page, the block of the current display mode. Per-inverter objects hold MAX_CHART_PAGES pages but
 * touch only PageCount of them.
 */
#include "sonnwacht/charts/CChartObject.h"

#include "sonnwacht/charts/CChartSet.h"
#include "sonnwacht/charts/ChartTexts.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/DataLimits.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <algorithm>

// Negative sizes become 0, so the vectors are never sized from a negative count; every cell starts
// at 0 kWh and not found.
CChartObject::YieldTable::YieldTable(int rowCount, int seriesCount)
    : rows(std::max(0, rowCount))
    , series(std::max(0, seriesCount))
    , kwh(static_cast<std::size_t>(rows) * static_cast<std::size_t>(series), 0.0)
    , found(kwh.size(), 0)
{
}

void CChartObject::YieldTable::set(int row, int s, double value)
{
    // Marking the cell as found lets StoreYieldTable tell a real zero from a missing value.
    kwh[index(row, s)] = value;
    found[index(row, s)] = 1;
}

CChartObject::CChartObject(CChartSet& set, bool perInverter)
    : m_set(set)
    , m_perInverter(perInverter)
    , m_pages(perInverter ? MAX_CHART_PAGES : 1)
{
}

CChartObject::~CChartObject() = default;

const CProjectParameters& CChartObject::Project()
{
    return SonnwachtContext::project();
}

CChartFileCache& CChartObject::Files()
{
    return m_set.files();
}

int CChartObject::PageCount() const
{
    if (!m_perInverter)
        return 1;
    // ChartCount is clamped so that no page beyond the MAX_CHART_PAGES held ones is asked for.
    return std::clamp(Project().ChartCount, 0, MAX_CHART_PAGES);
}

int CChartObject::TotalSeries() const
{
    return m_perInverter ? std::clamp(Project().WrNumber, 0, MAX_WR_NUMBER) : 1;
}

int CChartObject::FirstInverter(int page) const
{
    if (!m_perInverter)
        return 0;
    // Pages are filled in order with RowsPerChart inverters each, at least 1: with 4 per page,
    // page 2 starts at inverter 8.
    return page * std::max(1, Project().RowsPerChart);
}

// The last page takes the rest; a page past the inverters (a ChartCount that does not fit
// WrNumber) has none.
int CChartObject::SeriesCount(int page) const
{
    if (!m_perInverter)
        return 1;
    const int rows = std::max(1, Project().RowsPerChart);
    // Example with 10 inverters and 4 per page: page 2 gets clamp(10-8, 0, 4) = 2 series and page
    // 3 gets 0.
    return std::clamp(TotalSeries() - FirstInverter(page), 0, rows);
}

void CChartObject::StoreYieldTable(const YieldTable& table, ZeroText zeroText)
{
    // The totals sum every cell of all inverters, not only one page's, so every page carries the
    // same totals; money values are the kWh values times Verguetung. Each page gets one grid row
    // per table row, column j+1 for its j-th inverter, and column 0 is not written here.
    const double tariff = Project().Verguetung;
    // Plain writes every value with valueOrZero; MissingAsZero writes a missing cell as "0" and a
    // found one in full even when it is zero; MissingEmpty leaves missing cells empty.
    auto text = [zeroText](double v, bool found) {
        switch (zeroText) {
        case ZeroText::Plain: return ChartTexts::valueOrZero(v);
        case ZeroText::MissingAsZero: return found ? ChartTexts::value(v) : std::string("0");
        case ZeroText::MissingEmpty: return found ? ChartTexts::value(v) : std::string();
        }
        return std::string();
    };

    double kwhTotal = 0.0;
    double moneyTotal = 0.0;
    for (std::size_t i = 0; i < table.kwh.size(); ++i) {
        kwhTotal += table.kwh[i];
        moneyTotal += table.kwh[i] * tariff;
    }

    for (int k = 0; k < PageCount(); ++k) {
        const int series = SeriesCount(k);
        const int first = FirstInverter(k);
        layoutor::StringGrid kwh(static_cast<std::size_t>(table.rows), static_cast<std::size_t>(series) + 1);
        layoutor::StringGrid money(kwh.rows(), kwh.columns());
        for (int i = 0; i < table.rows; ++i) {
            // The second bound keeps a page whose range runs past the table from reading outside
            // it.
            for (int j = 0; j < series && first + j < table.series; ++j) {
                const std::size_t at = table.index(i, first + j);
                const double v = table.kwh[at];
                kwh.at(i, j + 1) = text(v, table.found[at] != 0);
                money.at(i, j + 1) = text(v * tariff, table.found[at] != 0);
            }
        }
        ChartPage& page = PageRef(k);
        for (ChartBlock* block : {&page.kwh, &page.money}) {
            block->rec.nValueCount = table.rows;
            block->rec.nSeriesCount = series;
        }
        page.kwh.rec.dValue = kwhTotal;
        page.money.rec.dValue = moneyTotal;
        // store keeps the grid and a working copy, so every later hand-over starts from the values
        // BuildData made.
        page.kwh.store(std::move(kwh));
        page.money.store(std::move(money));
    }
}

// Fills the fields that do not change with the date, for both blocks of every page: the kWh block
// gets radio choice 1 and the kWh axis, the money block gets 2 and the money axis. Per-inverter
// charts label each series "WR: " plus that inverter's entry in WrAddresses. arrValues is cleared
// so that FillXLabels appends to an empty list.
void CChartObject::SetupCommonFields(const char* axisTitleX)
{
    const CProjectParameters& project = Project();
    for (int k = 0; k < PageCount(); ++k) {
        ChartPage& page = PageRef(k);
        int mode = 1;
        for (ChartBlock* block : {&page.kwh, &page.money}) {
            CLayoutor_PARAMETERS& rec = block->rec;
            rec.pParent = m_set.view();
            rec.nChartType = m_perInverter ? 3 : 1;
            rec.nChartOption = m_perInverter ? 1 : 0;
            rec.cstrAxisTitleX = axisTitleX;
            rec.cstrAxisTitleY = mode == 1 ? ChartTexts::AxisKWh : ChartTexts::AxisMoney;
            rec.cstrValue1 = ChartTexts::ChoiceKWh;
            rec.cstrValue2 = ChartTexts::ChoiceMoney;
            rec.nRadioChoice = mode;
            if (m_perInverter) {
                rec.arrLabels.clear();
                for (int j = 0; j < SeriesCount(k); ++j)
                    rec.arrLabels.push_back("WR: " + project.WrAddresses[static_cast<std::size_t>(FirstInverter(k) + j)]);
            }
            rec.arrValues.clear();
            FillXLabels(rec);
            ++mode;
        }
    }
}

// A hidden code clears nButtonFlags at 2*(code-3), so code 3 clears slot 0 and code 10 clears slot
// 14; slot 16 carries the date feature.
void CChartObject::SetButtonVisibility(std::initializer_list<int> hiddenCodes, int dateFeature)
{
    for (int k = 0; k < PageCount(); ++k) {
        for (ChartBlock* block : {&PageRef(k).kwh, &PageRef(k).money}) {
            for (int code : hiddenCodes)
                block->rec.nButtonFlags[static_cast<std::size_t>(2 * (code - 3))] = 0;
            block->rec.nButtonFlags[16] = dateFeature;
        }
    }
}

void CChartObject::WriteTotalLines(const std::string& prefix)
{
    // This reads the totals that StoreYieldTable left in dValue, so it must run after the values
    // are stored.
    for (int k = 0; k < PageCount(); ++k) {
        ChartPage& page = PageRef(k);
        page.kwh.rec.cstrTitle = ChartTexts::totalLine(prefix, page.kwh.rec.dValue, false);
        page.money.rec.cstrTitle = ChartTexts::totalLine(prefix, page.money.rec.dValue, true);
    }
}

void CChartObject::Show()
{
    // Only display modes 1 and 2 are handed over; with any other value nothing is shown.
    const int mode = m_set.DisplayMode;
    if (mode != 1 && mode != 2)
        return;
    for (int k = 0; k < PageCount(); ++k)
        HandOver(ChartNumber(k), PageRef(k).block(mode).prepareHandOver());
}

void CChartObject::HandOver(int chartNumber, CLayoutor_PARAMETERS* rec)
{
    m_set.handOver(chartNumber, rec);
}

void CChartObject::SendDateOnly(std::initializer_list<int> chartNumbers)
{
    // For each chart number, the date goes into both blocks of any page of this object that
    // carries that number. A fresh record whose only set field is codtDate is then handed over,
    // even for a number this object does not own.
    const layoutor::DatedValue date(m_set.SelectedDate.date());
    for (int number : chartNumbers) {
        for (int k = 0; k < PageCount(); ++k) {
            if (ChartNumber(k) == number) {
                PageRef(k).kwh.rec.codtDate = date;
                PageRef(k).money.rec.codtDate = date;
            }
        }
        CLayoutor_PARAMETERS rec;
        rec.codtDate = date;
        HandOver(number, &rec);
    }
}

void CChartObject::SendDateOnlyToPages()
{
    for (int k = 0; k < PageCount(); ++k)
        SendDateOnly({ChartNumber(k)});
}
