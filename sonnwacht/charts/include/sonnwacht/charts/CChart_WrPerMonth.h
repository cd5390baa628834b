#pragma once
// Each inverter's months of the selected year (charts 200 + page).

#include "sonnwacht/charts/CMonthChart.h"

class CChart_WrPerMonth : public CMonthChart {
public:
    explicit CChart_WrPerMonth(CChartSet& set);
    int ChartNumber(int page) const override;

protected:
    void BuildData() override;
    void WriteTitles() override;
};
