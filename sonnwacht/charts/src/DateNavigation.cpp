/*
 * Turns the chart navigation codes into date steps for each chart period and keeps the results
 * between the first yield file date and Today. stepOf looks the code up in the period's table,
 * step applies it and then clamps, and enabledButtons gives each button's state for a selected
 * date.
 */
#include "sonnwacht/charts/DateNavigation.h"

#include "Plotwerk.h"

using platform::DateTime;

namespace {

// The step each code makes for each kind; "hidden" where the kind has no such button.
enum class Step { Hidden, DayBack, DayForward, MonthBack, MonthForward, YearBack, YearForward, ToFirst, ToToday };

Step stepOf(ChartPeriod period, int code)
{
    //                                 3                4                5                6                   7                   8                  9              10
    static const Step yearSteps[8] = {Step::YearBack, Step::ToFirst, Step::Hidden, Step::YearForward, Step::ToToday, Step::Hidden, Step::Hidden, Step::Hidden};
    static const Step monthSteps[8] = {Step::MonthBack, Step::YearBack, Step::ToFirst, Step::MonthForward, Step::YearForward, Step::ToToday, Step::Hidden, Step::Hidden};
    static const Step daySteps[8] = {Step::DayBack, Step::MonthBack, Step::YearBack, Step::DayForward, Step::MonthForward, Step::YearForward, Step::ToFirst, Step::ToToday};
    // Codes outside PREV1 to NEXT4 would index past the tables, so they count as hidden; index 0
    // is PREV1.
    if (code < PLOTWERK_CMD_PREV1 || code > PLOTWERK_CMD_NEXT4)
        return Step::Hidden;
    const int i = code - PLOTWERK_CMD_PREV1;
    switch (period) {
    case ChartPeriod::Year: return yearSteps[i];
    case ChartPeriod::Month: return monthSteps[i];
    case ChartPeriod::Day: return daySteps[i];
    }
    return Step::Hidden;
}

DateTime withTimeOf(const DateTime& day, const DateTime& time)
{
    // The day's date plus the seconds of time's day, so a step keeps the time of day.
    return day.date().addSeconds(time.secondOfDay());
}

} // namespace

bool DateNavigation::isShown(ChartPeriod period, int code)
{
    return stepOf(period, code) != Step::Hidden;
}

bool DateNavigation::isBackward(int code)
{
    return code == PLOTWERK_CMD_PREV1 || code == PLOTWERK_CMD_PREV2 || code == PLOTWERK_CMD_PREV3
        || code == PLOTWERK_CMD_PREV4;
}

DateTime DateNavigation::dayStep(const DateTime& date, int direction)
{
    return date.addDays(direction);
}

// Back from January and forward from December keep the day; otherwise the step is the length
// of the previous (back) or the selected (forward) month, February counted in the date's year.
DateTime DateNavigation::monthStep(const DateTime& date, int direction)
{
    const int y = date.year();
    const int m = date.month();
    if (direction < 0) {
        if (m == 1)
            return withTimeOf(DateTime(y - 1, 12, date.day()), date);
        // 15 March 2024 back subtracts the 29 days of February 2024 and gives 15 February.
        return date.addDays(-DateTime::daysInMonth(y, m - 1));
    }
    if (m == 12)
        return withTimeOf(DateTime(y + 1, 1, date.day()), date);
    // 31 January 2023 forward adds 31 days and lands on 3 March 2023.
    return date.addDays(DateTime::daysInMonth(y, m));
}

// Keeps day and month; 29 February lands on 28 February in a year without it.
DateTime DateNavigation::yearStep(const DateTime& date, int direction)
{
    const int y = date.year() + direction;
    // 29 February 2024 forward: February 2025 has 28 days, so the result is 28 February 2025. The
    // result is built from year, month and day only.
    const int d = std::min(date.day(), DateTime::daysInMonth(y, date.month()));
    return DateTime(y, date.month(), d);
}

DateTime DateNavigation::step(ChartPeriod period, int code, const DateTime& selected, const DateTime& first,
                              const DateTime& today)
{
    DateTime result;
    switch (stepOf(period, code)) {
    // A hidden code gives a default DateTime and skips the clamping.
    case Step::Hidden: return {};
    case Step::DayBack: result = dayStep(selected, -1); break;
    case Step::DayForward: result = dayStep(selected, 1); break;
    case Step::MonthBack: result = monthStep(selected, -1); break;
    case Step::MonthForward: result = monthStep(selected, 1); break;
    case Step::YearBack: result = yearStep(selected, -1); break;
    case Step::YearForward: result = yearStep(selected, 1); break;
    case Step::ToFirst: result = first.date(); break;
    case Step::ToToday: result = today.date(); break;
    }
    // Backward codes never go before the first date and forward codes never past Today, and an
    // invalid result falls back the same way. A clamped result carries no time. For example, with
    // first 1 March 2019 and selected 10 February 2020, a year back gives 10 February 2019, which
    // becomes 1 March 2019.
    if (isBackward(code)) {
        if (!result.isValid() || result.date() < first.date())
            result = first.date();
    } else if (!result.isValid() || result.date() > today.date()) {
        result = today.date();
    }
    return result;
}

DateNavigation::ButtonStates DateNavigation::enabledButtons(ChartPeriod period, const DateTime& selected,
                                                            const DateTime& first, const DateTime& today)
{
    const int Y = selected.year(), M = selected.month(), D = selected.day();
    const int FY = first.year(), FM = first.month(), FD = first.day();
    const int TY = today.year(), TM = today.month(), TD = today.day();
    // Each entry is 1 for enabled, 0 for disabled and -1 where the period has no such button, in
    // the order of the step tables.
    auto flag = [](bool condition) { return condition ? 1 : 0; };
    switch (period) {
    case ChartPeriod::Year:
        // Year period with first 2019, selected 2019 and Today 2024 gives {0, 0, -1, 1, 1, -1, -1,
        // -1}.
        return {flag(FY < Y), flag(FY < Y), -1, flag(Y < TY), flag(Y < TY), -1, -1, -1};
    case ChartPeriod::Month:
        return {flag(FY < Y || FM < M), flag(FY < Y), flag(FY < Y || FM < M),
                flag(Y < TY || M < TM), flag(Y < TY), flag(Y < TY || M < TM), -1, -1};
    case ChartPeriod::Day:
        return {flag(FD < D || FY < Y || FM < M), flag(FY < Y || FM < M), flag(FY < Y),
                flag(D < TD || Y < TY || M < TM), flag(Y < TY || M < TM), flag(Y < TY),
                flag(FD < D || FY < Y || FM < M), flag(D < TD || Y < TY || M < TM)};
    }
    return {-1, -1, -1, -1, -1, -1, -1, -1};
}
