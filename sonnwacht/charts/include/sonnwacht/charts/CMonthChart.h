#pragma once
// The month charts: the twelve months of SelectedDate's year, each from the month values of
// the month's last day-yield file; year steps and a date field.

#include "sonnwacht/charts/CDatedChart.h"

class CErtragValues;

class CMonthChart : public CDatedChart {
public:
    CMonthChart(CChartSet& set, bool perInverter);

protected:
    void SetupChart() override;
    void FillXLabels(CLayoutor_PARAMETERS& rec) override;
    // The last day-yield file of the month of SelectedDate's year, not before
    // DateFirstErtragfiles and not in a month after Today's; null when there is none.
    const CErtragValues* LastFileOfMonth(int year, int month);
    template <typename Fn>
    YieldTable MonthTable(Fn value)
    {
        YieldTable table(12, TotalSeries());
        const int year = SelectedYear();
        for (int m = 1; m <= 12; ++m) {
            if (const CErtragValues* file = LastFileOfMonth(year, m)) {
                for (int s = 0; s < table.series; ++s)
                    table.set(m - 1, s, value(*file, s));
            }
        }
        return table;
    }
    int SelectedYear() const;
};
