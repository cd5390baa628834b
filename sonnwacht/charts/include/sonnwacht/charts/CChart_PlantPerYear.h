#pragma once
// The plant's yield per year (chart 4).

#include "sonnwacht/charts/CYearChart.h"

class CChart_PlantPerYear : public CYearChart {
public:
    explicit CChart_PlantPerYear(CChartSet& set);
    int ChartNumber(int page) const override;

protected:
    void SetupChart() override;
    void BuildData();
};
