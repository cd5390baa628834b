/*
 * The per-inverter interval chart for one day. From SelectedDate's inverter day file it builds,
 * for each page, the running yield in the kWh and money blocks and seven measurement blocks, each
 * handed to its own chart window. Rows run from 05:00 at the project's storage interval, and
 * set-up is redone when that interval changes the row count or the label spacing. Update writes
 * values, navigation flags, titles and dates to every block, hands over the measurement blocks
 * itself and leaves the yield blocks to Show.
 */
#include "sonnwacht/charts/CChart_WrPerInterval.h"

#include "sonnwacht/charts/CChartFileCache.h"
#include "sonnwacht/charts/CChartSet.h"
#include "sonnwacht/charts/ChartTexts.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/DataLimits.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <algorithm>
#include <memory>

namespace {

// Eighteen hours set the row count: at a 300-second interval, 64800 / 300 = 216 rows.
constexpr int SecondsFromFive = 18 * 3600; // 05:00 to 23:00
constexpr int FirstHour = 5;

struct SeriesText {
    const char* axisTitleY;
    const char* caption; // the part before " - <day>. <month> <year>"
};

// Series 0 to 6; the yield series 7 takes its axis text from its kWh or money block.
const SeriesText kMeasurementSeries[CChart_WrPerInterval::MeasurementSeries] = {
    {"[ V ]", "Spannung DC Wechselrichter"},  {"[ A ]", "Strom DC Wechselrichter"},
    {"[ W ]", "Leistung DC Wechselrichter"},  {"[ V ]", "Spannung AC Wechselrichter"},
    {"[ A ]", "Strom AC Wechselrichter"},     {"[ W ]", "Leistung AC Wechselrichter"},
    {"[ \u00b0C ]", "Temperatur Wechselrichter"},
};

// Series 0 to 5 map to their row fields, and every other number gives T_WR.
double measurement(const WrIntervalRow& row, int series)
{
    switch (series) {
    case 0: return row.U_DC_0;
    case 1: return row.I_DC_0;
    case 2: return row.P_DC_WR;
    case 3: return row.U_AC_0;
    case 4: return row.I_AC_0;
    case 5: return row.P_AC_WR;
    default: return row.T_WR;
    }
}

// The interval is read on every call, so a changed interval is noticed at the next Update.
int intervall()
{
    return SonnwachtContext::project().Intervall;
}

} // namespace

CChart_WrPerInterval::CChart_WrPerInterval(CChartSet& set)
    : CDatedChart(set, true, ChartPeriod::Day)
    , m_measurements(MAX_CHART_PAGES)
{
}

int CChart_WrPerInterval::RowCount(int intervall)
{
    // A zero or negative interval gives no rows instead of a division by zero; the division
    // truncates, so 7000 s gives 9 rows.
    return intervall > 0 ? SecondsFromFive / intervall : 0;
}

// One label per hour; an interval longer than an hour labels every row.
int CChart_WrPerInterval::LabelSpacing(int intervall)
{
    // At 300 s a label falls every 12 rows; at 7200 s the division gives 0, which is raised to 1.
    return intervall > 0 ? std::max(1, 3600 / intervall) : 1;
}

int CChart_WrPerInterval::SeriesChartNumber(int series, int page) const
{
    // Several pages shift every number by one: with 3 pages, the DC voltage of page 0 is 401 and
    // the yield of page 2 is 400 + 700 + 2 + 1 = 1103, while with a single page that yield is
    // 1100.
    return ChartNumbers::WrPerInterval + 100 * series + page + (PageCount() > 1 ? 1 : 0);
}

int CChart_WrPerInterval::ChartNumber(int page) const
{
    return SeriesChartNumber(ChartNumbers::IntervalYieldSeries, page);
}

ChartBlock& CChart_WrPerInterval::Measurement(int series, int page)
{
    // page must be below MAX_CHART_PAGES and series below MeasurementSeries.
    return m_measurements[static_cast<std::size_t>(page)][static_cast<std::size_t>(series)];
}

const ChartBlock& CChart_WrPerInterval::MeasurementBlock(int series, int page) const
{
    return m_measurements[static_cast<std::size_t>(page)][static_cast<std::size_t>(series)];
}

// Label i shows the hour in which row i starts: " 0%d:00" before ten, " %d:00" after.
void CChart_WrPerInterval::FillXLabels(CLayoutor_PARAMETERS& rec)
{
    // The labels use the interval floored to 1 second, while the row count uses it as it is. Every
    // row gets a label. At 300 s, row 11 gives hour 5 + 3300/3600 = 5, so " 05:00", and row 12
    // gives " 06:00".
    const int seconds = std::max(1, intervall());
    const int rows = RowCount(intervall());
    for (int i = 0; i < rows; ++i) {
        // The product is widened before the division, so the row index times the interval cannot
        // overflow int.
        const int hour = FirstHour + static_cast<int>(static_cast<long long>(i) * seconds / 3600);
        std::string label(hour < 10 ? " 0" : " ");
        label += std::to_string(hour);
        label += ":00";
        rec.arrValues.push_back(std::move(label));
    }
}

void CChart_WrPerInterval::SetupChart()
{
    // These remembered values are what Update compares to decide whether a new set-up is needed.
    m_setupRows = RowCount(intervall());
    m_setupSpacing = LabelSpacing(intervall());
    SetupCommonFields("[ Stunde ]");
    // No button is hidden and the date feature is turned on for the yield blocks.
    SetButtonVisibility({}, 1);
    for (int k = 0; k < PageCount(); ++k) {
        PageRef(k).kwh.rec.nLabelSpacing = m_setupSpacing;
        PageRef(k).money.rec.nLabelSpacing = m_setupSpacing;
        // The yield blocks carry the fields every block of the page shares.
        const CLayoutor_PARAMETERS& yield = PageRef(k).kwh.rec;
        for (int s = 0; s < MeasurementSeries; ++s) {
            // Each measurement block copies the parent, chart type, inverter labels and x labels
            // from the page's kWh block, takes its own y axis, hides its title and both choice
            // texts, and turns on the date feature.
            CLayoutor_PARAMETERS& rec = Measurement(s, k).rec;
            rec.pParent = yield.pParent;
            rec.nChartType = yield.nChartType;
            rec.nChartOption = yield.nChartOption;
            rec.arrLabels = yield.arrLabels;
            rec.arrValues = yield.arrValues;
            rec.cstrAxisTitleX = yield.cstrAxisTitleX;
            rec.cstrAxisTitleY = kMeasurementSeries[s].axisTitleY;
            rec.nLabelSpacing = m_setupSpacing;
            rec.nTitleVisible = 0;
            rec.nValue1Visible = 0;
            rec.nValue2Visible = 0;
            rec.nButtonFlags[16] = 1;
        }
    }
}

// Set-up again when the storage interval changed, so that labels and rows always agree.
void CChart_WrPerInterval::Update()
{
    // For example, a change from 300 s to 600 s halves the rows to 108 and triggers a new set-up.
    if (!m_setUp || RowCount(intervall()) != m_setupRows || LabelSpacing(intervall()) != m_setupSpacing) {
        m_setUp = true;
        SetupChart();
    }
    // Values come before titles, because WriteTotalLines reads the totals that BuildData stores.
    BuildData();
    for (int k = 0; k < PageCount(); ++k) {
        SetNavigationButtons(PageRef(k).kwh.rec);
        SetNavigationButtons(PageRef(k).money.rec);
        for (int s = 0; s < MeasurementSeries; ++s)
            SetNavigationButtons(Measurement(s, k).rec);
    }
    WriteTitles();
    WriteDate();
    // The measurement blocks get the date and are handed over here whatever the display mode; the
    // yield blocks get the date in WriteDate and go out through Show, only in mode 1 or 2.
    const layoutor::DatedValue date(Set().SelectedDate.date());
    for (int k = 0; k < PageCount(); ++k) {
        for (int s = 0; s < MeasurementSeries; ++s)
            Measurement(s, k).rec.codtDate = date;
        HandOverMeasurements(k);
    }
    Show();
}

void CChart_WrPerInterval::HandOverMeasurements(int page)
{
    for (int s = 0; s < MeasurementSeries; ++s)
        HandOver(SeriesChartNumber(s, page), Measurement(s, page).prepareHandOver());
}

void CChart_WrPerInterval::WriteTitles()
{
    const platform::DateTime& date = Set().SelectedDate;
    // The day part is shared by every caption, in the form " - 5. " followed by the month name,
    // the year and a blank.
    const std::string when = " - " + std::to_string(date.day()) + ". " + ChartTexts::monthName(date.month()) + " "
        + std::to_string(date.year()) + " ";
    WriteTotalLines("Gesamtertrag - Tag: ");
    WriteCaptions([&](const std::string& axis) { return "Ertrag Wechselrichter" + when + axis; });
    for (int k = 0; k < PageCount(); ++k) {
        for (int s = 0; s < MeasurementSeries; ++s) {
            CLayoutor_PARAMETERS& rec = Measurement(s, k).rec;
            // Each measurement caption is written to chName, and chKurzbezeichnung is taken from
            // it.
            rec.chName = kMeasurementSeries[s].caption + when + kMeasurementSeries[s].axisTitleY;
            rec.chKurzbezeichnung = rec.chName.view();
        }
        // The chart title of the DC voltage keeps its old spelling.
        Measurement(0, k).rec.chKurzbezeichnung = "Spannung DC Wechselrichter" + when + kMeasurementSeries[0].axisTitleY;
    }
}

// Row i of an inverter is its i-th row from 05:00 on; without a file every row counts (all
// zeros). An inverter with fewer rows leaves its remaining cells empty.
void CChart_WrPerInterval::CollectRows(const CWrDayData& day, bool haveFile, int rows,
                                       std::vector<std::array<std::vector<std::string>, MeasurementSeries>>& texts,
                                       YieldTable& yield) const
{
    // Every inverter of all pages is walked through its stored rows in order; when a file was
    // read, rows before hour 5 are skipped, and at most rows of them are taken. Each taken row
    // adds its seven measurement texts and adds E_D_WR in kWh to a running sum, so yield cell
    // (taken, inverter) holds the yield so far: rows of 0.2, 0.3 and 0.1 kWh give 0.2, 0.5 and
    // 0.6.
    for (int i = 0; i < yield.series; ++i) {
        auto& inverter = texts[static_cast<std::size_t>(i)];
        for (auto& list : inverter)
            list.reserve(static_cast<std::size_t>(std::min(rows, MAX_DAY_INTERVALS)));
        double sum = 0.0;
        int taken = 0;
        for (int r = 0; r < MAX_DAY_INTERVALS && taken < rows; ++r) {
            const WrIntervalRow& row = day.row(i, r);
            if (haveFile && row.hour < FirstHour)
                continue;
            for (int s = 0; s < MeasurementSeries; ++s)
                inverter[static_cast<std::size_t>(s)].push_back(ChartTexts::value(measurement(row, s)));
            sum += row.E_D_WR / 1000.0;
            yield.set(taken, i, sum);
            ++taken;
        }
    }
}

void CChart_WrPerInterval::BuildData()
{
    const int rows = RowCount(intervall());
    // Several megabytes: on the heap, for this build only.
    auto day = std::make_unique<CWrDayData>();
    // The cache counts this read but does not keep the data.
    const bool haveFile = Files().readWrDay(Set().SelectedDate, day.get());
    if (!haveFile)
        day = std::make_unique<CWrDayData>(); // a refused file may have left values behind

    // Cells that no row reached stay not found, so MissingEmpty writes them empty.
    YieldTable yield(rows, TotalSeries());
    std::vector<std::array<std::vector<std::string>, MeasurementSeries>> texts(static_cast<std::size_t>(yield.series));
    CollectRows(*day, haveFile, rows, texts, yield);

    // The totals StoreYieldTable sums would add up running sums, so they are replaced below by the
    // file's DayTotal in kWh, and the money total uses the same Verguetung rate.
    StoreYieldTable(yield, ZeroText::MissingEmpty);
    const double dayKWh = day->DayTotal / 1000.0;
    for (int k = 0; k < PageCount(); ++k) {
        PageRef(k).kwh.rec.dValue = dayKWh;
        PageRef(k).money.rec.dValue = dayKWh * Project().Verguetung;

        const int series = SeriesCount(k);
        const int first = FirstInverter(k);
        for (int s = 0; s < MeasurementSeries; ++s) {
            // Each measurement grid has the shape of the yield grid: one row per interval row,
            // column j+1 for the page's j-th inverter, and column 0 not written here.
            layoutor::StringGrid grid(static_cast<std::size_t>(rows), static_cast<std::size_t>(series) + 1);
            for (int j = 0; j < series; ++j) {
                const std::vector<std::string>& list = texts[static_cast<std::size_t>(first + j)][static_cast<std::size_t>(s)];
                for (std::size_t i = 0; i < list.size(); ++i)
                    grid.at(i, static_cast<std::size_t>(j) + 1) = list[i];
            }
            ChartBlock& block = Measurement(s, k);
            block.rec.nValueCount = rows;
            block.rec.nSeriesCount = series;
            block.store(std::move(grid));
        }
    }
}
