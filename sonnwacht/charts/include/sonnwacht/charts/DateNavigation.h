#pragma once
// The date steps of the navigation buttons and which of them are enabled, for the three kinds
// of dated charts: month charts step by years, day charts by months and years, the interval
// chart by days, months and years. Codes are the chart window's 3 ("<") to 10 ("> > > >").

#include "platform/DateTime.h"

#include <array>

enum class ChartPeriod {
    Year,  // month charts: the shown period is a year
    Month, // day charts: a month
    Day,   // interval chart: a day
};

class DateNavigation {
public:
    // The enabled flag of each of the eight buttons, in code order; -1 for a button the kind hides.
    using ButtonStates = std::array<int, 8>;

    // True when the kind shows the code's button.
    static bool isShown(ChartPeriod period, int code);
    // True for the codes that step backwards (3, 4, 5, 9).
    static bool isBackward(int code);

    // SelectedDate after the code's step, clamped to [first, today] by the dates only; an
    // invalid date for a code the kind hides. Year steps and steps to a fixed date drop the time
    // of day; day and month steps keep it.
    static platform::DateTime step(ChartPeriod period, int code, const platform::DateTime& selected,
                                   const platform::DateTime& first, const platform::DateTime& today);

    static ButtonStates enabledButtons(ChartPeriod period, const platform::DateTime& selected,
                                       const platform::DateTime& first, const platform::DateTime& today);

    // The single steps.
    static platform::DateTime dayStep(const platform::DateTime& date, int direction);
    static platform::DateTime monthStep(const platform::DateTime& date, int direction);
    static platform::DateTime yearStep(const platform::DateTime& date, int direction);
};
