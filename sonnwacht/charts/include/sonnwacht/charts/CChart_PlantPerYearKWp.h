#pragma once
// The plant's yield per installed kWp per year (chart 5); its total line is hidden.

#include "sonnwacht/charts/CYearChart.h"

class CChart_PlantPerYearKWp : public CYearChart {
public:
    explicit CChart_PlantPerYearKWp(CChartSet& set);
    int ChartNumber(int page) const override;

protected:
    void SetupChart() override;
    void BuildData();
};
