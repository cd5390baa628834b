#pragma once
// The plant's months of the selected year (chart 3).

#include "sonnwacht/charts/CMonthChart.h"

class CChart_PlantPerMonth : public CMonthChart {
public:
    explicit CChart_PlantPerMonth(CChartSet& set);
    int ChartNumber(int page) const override;

protected:
    void BuildData() override;
    void WriteTitles() override;
};
