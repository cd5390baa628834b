#pragma once
// The plant's days of the selected month (chart 2).

#include "sonnwacht/charts/CDayChart.h"

class CChart_PlantPerDay : public CDayChart {
public:
    explicit CChart_PlantPerDay(CChartSet& set);
    int ChartNumber(int page) const override;

protected:
    void BuildData() override;
    void WriteTitles() override;
};
