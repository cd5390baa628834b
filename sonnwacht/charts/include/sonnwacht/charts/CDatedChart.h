#pragma once
// The chart objects with a date: month, day and interval charts. They show the period of
// SelectedDate, step it with their navigation buttons, take a picked date after its check and
// then let the chart set keep the other charts in step.

#include "sonnwacht/charts/CChartObject.h"
#include "sonnwacht/charts/DateNavigation.h"

class CDatedChart : public CChartObject {
public:
    CDatedChart(CChartSet& set, bool perInverter, ChartPeriod period);

    // Month and day kinds: set-up on the first call, then buttons, values, titles, date, Show.
    void Update() override;
    void OnChartCommand(int code, int chartNumber) override;

    ChartPeriod Period() const { return m_period; }

protected:
    virtual void SetupChart() = 0;
    virtual void BuildData() = 0;
    // Total lines and captions after BuildData.
    virtual void WriteTitles() = 0;

    // The enabled flags of the navigation buttons of rec from SelectedDate.
    void SetNavigationButtons(CLayoutor_PARAMETERS& rec);
    // codtDate := the date part of SelectedDate in every kWh and money block.
    void WriteDate();
    // True when the picked date lies in the period shown before (PreviousSelectedDate).
    bool SamePeriod() const;

private:
    void Navigate(int code, int chartNumber);
    void Pick(int code, int chartNumber);

    ChartPeriod m_period;
};
