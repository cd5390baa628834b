#pragma once
// The texts the yield charts write: value texts with a decimal comma, total lines, captions.

#include <string>

namespace ChartTexts {

inline constexpr const char* AxisKWh = "[ kWh ]";
inline constexpr const char* AxisMoney = "[ EUR ]";
inline constexpr const char* ChoiceKWh = "kWh";
inline constexpr const char* ChoiceMoney = "Euro";

// "%.3f" with a decimal comma.
std::string value(double v);
// As value(), but 0 is written "0".
std::string valueOrZero(double v);
// prefix + "%.2f" with a decimal comma + " " + unit ("kWh" or "Euro").
std::string totalLine(const std::string& prefix, double total, bool money);
// The long German month name, "" outside 1..12.
std::string monthName(int month);
// " %d": a blank, then the number.
std::string blankNumber(int n);

} // namespace ChartTexts
