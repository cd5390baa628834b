#pragma once
// The selected day per inverter at the logger's storage interval, from the day's inverter data
// file: seven measurement series (charts 400 ... 1000 + page + p), always shown, and the yield
// accumulated over the day (charts 1100 + page + p) in kWh or money. p is 1 with several pages.

#include "sonnwacht/charts/CDatedChart.h"

#include <array>
#include <vector>

class CWrDayData;

class CChart_WrPerInterval : public CDatedChart {
public:
    static constexpr int MeasurementSeries = 7;

    explicit CChart_WrPerInterval(CChartSet& set);

    // Set-up on the first call and whenever the storage interval changed since; then values,
    // the seven measurement series of every page and Show for the yield series.
    void Update() override;
    // The yield series of page k.
    int ChartNumber(int page) const override;
    // Series s (0 to 7) of page k.
    int SeriesChartNumber(int series, int page) const;

    // Rows of a day (the storage intervals from 05:00 to 23:00) and hours between two labels.
    static int RowCount(int intervall);
    static int LabelSpacing(int intervall);

    const ChartBlock& MeasurementBlock(int series, int page) const;

protected:
    void SetupChart() override;
    void BuildData() override;
    void WriteTitles() override;
    void FillXLabels(CLayoutor_PARAMETERS& rec) override;

private:
    using MeasurementPage = std::array<ChartBlock, MeasurementSeries>;

    ChartBlock& Measurement(int series, int page);
    void HandOverMeasurements(int page);
    // Each inverter's texts of the seven series and its running yield in kWh, row by row.
    void CollectRows(const CWrDayData& day, bool haveFile, int rows,
                     std::vector<std::array<std::vector<std::string>, MeasurementSeries>>& texts,
                     YieldTable& yield) const;

    std::vector<MeasurementPage> m_measurements;
    // Rows and label spacing of the last set-up.
    int m_setupRows = -1;
    int m_setupSpacing = -1;
};
