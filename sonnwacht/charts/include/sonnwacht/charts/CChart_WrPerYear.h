#pragma once
// Each inverter's yield per year (charts 300 + page).

#include "sonnwacht/charts/CYearChart.h"

class CChart_WrPerYear : public CYearChart {
public:
    explicit CChart_WrPerYear(CChartSet& set);
    int ChartNumber(int page) const override;

protected:
    void SetupChart() override;
    void BuildData();
};
