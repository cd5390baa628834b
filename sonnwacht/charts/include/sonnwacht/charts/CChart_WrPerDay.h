#pragma once
// Each inverter's days of the selected month (charts 100 + page).

#include "sonnwacht/charts/CDayChart.h"

class CChart_WrPerDay : public CDayChart {
public:
    explicit CChart_WrPerDay(CChartSet& set);
    int ChartNumber(int page) const override;

protected:
    void BuildData() override;
    void WriteTitles() override;
};
