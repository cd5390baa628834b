#pragma once
// The fixed-point currency type the yield comparison has always used: a value becomes a 64-bit
// count of 1/10000 (rounded half to even), and is then rounded to three decimals, half to even
// again. Two yields count as equal when these integers are equal.

#include <cstdint>

namespace CurrencyValue {

// value in 1/10000, rounded half to even; values beyond the type's range saturate.
std::int64_t fromDouble(double value);
// A count of 1/10000 rounded to a multiple of 10 (three decimals), half to even.
std::int64_t roundToThreeDecimals(std::int64_t value);
// Both steps: what the comparison compares.
inline std::int64_t comparable(double value) { return roundToThreeDecimals(fromDouble(value)); }

} // namespace CurrencyValue
