#pragma once
// What the eight yield chart objects share: their pages of kWh and money blocks, the set-up
// flag, the hand-over of the blocks of the current display mode, and the building of value
// arrays from one yield value per x position and series.

#include "sonnwacht/charts/ChartBlock.h"
#include "sonnwacht/charts/ChartNumbers.h"

#include <memory>
#include <string>
#include <vector>

class CChartSet;
class CChartFileCache;
class CProjectParameters;

class CChartObject {
public:
    // perInverter: one curve per inverter of a page and ChartCount pages; else one page, one curve.
    CChartObject(CChartSet& set, bool perInverter);
    virtual ~CChartObject();
    CChartObject(const CChartObject&) = delete;
    CChartObject& operator=(const CChartObject&) = delete;

    // Builds what has to be built and hands the blocks over.
    virtual void Update() = 0;
    // Reacts to a chart command with the chart number it came from.
    virtual void OnChartCommand(int code, int chartNumber) = 0;
    // Hands over the blocks of the current display mode of every page.
    virtual void Show();

    // The next Update runs SetupChart again.
    void ResetSetup() { m_setUp = false; }
    bool IsSetUp() const { return m_setUp; }

    // Pages in use: 1, or ChartCount of the project but at most MAX_CHART_PAGES.
    int PageCount() const;
    // The chart number of page k (of the yield series for the interval chart).
    virtual int ChartNumber(int page) const = 0;
    bool IsPerInverter() const { return m_perInverter; }
    // A date-only block with SelectedDate to each chart number; the kept blocks of those pages
    // take the date too, so a later Show keeps it.
    void SendDateOnly(std::initializer_list<int> chartNumbers);
    // A date-only block to every page's chart number.
    void SendDateOnlyToPages();
    // Page k for reading (tests); k below MAX_CHART_PAGES.
    const ChartPage& Page(int page) const { return m_pages[static_cast<std::size_t>(page)]; }

protected:
    // How a value text is written.
    enum class ZeroText {
        Plain,        // 0 as "0", whether a file was found or not
        MissingAsZero, // a missing file as "0", a file holding 0 as "0,000"
        MissingEmpty, // a missing value as an empty cell
    };

    // One kWh value per x position and series (series: 1 for plant charts, WrNumber for
    // per-inverter charts), row-major, with a flag whether the value was found.
    struct YieldTable {
        YieldTable(int rows, int series);
        double& at(int row, int s) { return kwh[index(row, s)]; }
        void set(int row, int s, double value);
        std::size_t index(int row, int s) const { return static_cast<std::size_t>(row) * static_cast<std::size_t>(series) + static_cast<std::size_t>(s); }

        int rows;
        int series;
        std::vector<double> kwh;
        std::vector<unsigned char> found;
    };

    // Makes the value arrays of both blocks of every page (money = kWh x Verguetung), sets
    // nValueCount, nSeriesCount and the totals (dValue) of every block: the sum of all values.
    void StoreYieldTable(const YieldTable& table, ZeroText zeroText);

    // Writes what every block of the kind has in common: parent, chart type and option, axis
    // texts, choice texts and radio choice, the series labels of the page's inverters, and the
    // x labels (emptied, then FillXLabels).
    void SetupCommonFields(const char* axisTitleX);
    virtual void FillXLabels(CLayoutor_PARAMETERS& rec) = 0;
    // Sets the visible flag of each listed code's button to 0 and the date-feature flag.
    void SetButtonVisibility(std::initializer_list<int> hiddenCodes, int dateFeature);
    // Every block's total line: prefix + total + " kWh" / " Euro".
    void WriteTotalLines(const std::string& prefix);
    // Every block's caption (chName and chKurzbezeichnung): text(axis title of the block).
    template <typename Fn>
    void WriteCaptions(Fn text)
    {
        for (int k = 0; k < PageCount(); ++k) {
            for (ChartBlock* block : {&PageRef(k).kwh, &PageRef(k).money}) {
                const std::string caption = text(block->rec.cstrAxisTitleY);
                block->rec.chName = caption;
                block->rec.chKurzbezeichnung = caption;
            }
        }
    }

    // Series of page k and the index of its first inverter.
    int SeriesCount(int page) const;
    int FirstInverter(int page) const;
    // Series of the whole kind: 1, or the project's inverters.
    int TotalSeries() const;

    ChartPage& PageRef(int page) { return m_pages[static_cast<std::size_t>(page)]; }
    void HandOver(int chartNumber, CLayoutor_PARAMETERS* rec);

    CChartSet& Set() { return m_set; }
    const CChartSet& Set() const { return m_set; }
    CChartFileCache& Files();
    static const CProjectParameters& Project();

    bool m_setUp = false;

private:
    CChartSet& m_set;
    bool m_perInverter;
    std::vector<ChartPage> m_pages;
};
