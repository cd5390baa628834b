#pragma once
// The year charts: the year values of the last day-yield file of each year, from the year of
// DateFirstErtragfiles over at least eleven years. Built once per set-up; no navigation and no
// date; only the choice of kWh or money.

#include "sonnwacht/charts/CChartObject.h"

class CErtragValues;

class CYearChart : public CChartObject {
public:
    CYearChart(CChartSet& set, bool perInverter);

    // Set-up (values included) on the first call, then Show.
    void Update() override;
    // Codes 1 and 2 show; every other code is ignored.
    void OnChartCommand(int code, int chartNumber) override;

    // The first year and the number of years shown.
    static int FirstYear();
    static int YearCount();

protected:
    virtual void SetupChart() = 0;
    void FillXLabels(CLayoutor_PARAMETERS& rec) override;
    // The last day-yield file of the year up to Today and not before DateFirstErtragfiles;
    // null when there is none or the year lies after Today's.
    const CErtragValues* LastFileOfYear(int year);
    // The year values of each year for each series, as value(file, series) gives them.
    template <typename Fn>
    YieldTable YearTable(Fn value)
    {
        YieldTable table(YearCount(), TotalSeries());
        for (int i = 0; i < table.rows; ++i) {
            if (const CErtragValues* file = LastFileOfYear(FirstYear() + i)) {
                for (int s = 0; s < table.series; ++s)
                    table.set(i, s, value(*file, s));
            }
        }
        return table;
    }
    // Hides all buttons and the date feature.
    void HideNavigation();
};
