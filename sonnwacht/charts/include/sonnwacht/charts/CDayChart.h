#pragma once
// The day charts: the 31 days of SelectedDate's month, each from its day-yield file; month and
// year steps and a date field.

#include "sonnwacht/charts/CDatedChart.h"

class CErtragValues;

class CDayChart : public CDatedChart {
public:
    CDayChart(CChartSet& set, bool perInverter);

protected:
    void SetupChart() override;
    void FillXLabels(CLayoutor_PARAMETERS& rec) override;
    // The day values of each day of SelectedDate's month for each series; positions that are
    // no day of the month and days without a file stay missing.
    template <typename Fn>
    YieldTable DayTable(Fn value)
    {
        YieldTable table(31, TotalSeries());
        for (int d = 1; d <= 31; ++d) {
            if (const CErtragValues* file = FileOfDay(d)) {
                for (int s = 0; s < table.series; ++s)
                    table.set(d - 1, s, value(*file, s));
            }
        }
        return table;
    }
    const CErtragValues* FileOfDay(int day);
};
