/*
 * Formats chart texts: values with formatDisplay at 3, totals at 2 with a unit, month names, and
 * numbers with a leading blank.
 */
#include "sonnwacht/charts/ChartTexts.h"

#include "CKel_Standard1.h"

#include "platform/Numbers.h"

namespace ChartTexts {

std::string value(double v)
{
    return platform::Numbers::formatDisplay(v, 3);
}

std::string valueOrZero(double v)
{
    // An exact zero prints as plain "0" rather than through formatDisplay.
    return v == 0.0 ? std::string("0") : value(v);
}

std::string totalLine(const std::string& prefix, double total, bool money)
{
    return prefix + platform::Numbers::formatDisplay(total, 2) + (money ? " Euro" : " kWh");
}

std::string monthName(int month)
{
    std::string name;
    CKel_Standard1::GetMonthName(name, month, false);
    return name;
}

std::string blankNumber(int n)
{
    return " " + std::to_string(n);
}

} // namespace ChartTexts
