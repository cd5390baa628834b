/*
 * Turns a double into the integer the yield comparison compares, scaling to 1/10000 with
 * half-to-even rounding and saturating out of range.
 */
#include "CurrencyValue.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace CurrencyValue {

std::int64_t fromDouble(double value)
{
    // nearbyint rounds half to even in the default rounding mode.
    const double scaled = std::nearbyint(value * 10000.0);
    // Just below 2^63, so every value in range converts without overflow.
    constexpr double limit = 9.2e18;
    // NaN counts as 0.
    if (std::isnan(scaled))
        return 0;
    if (scaled >= limit)
        return std::numeric_limits<std::int64_t>::max() / 10 * 10;
    if (scaled <= -limit)
        return std::numeric_limits<std::int64_t>::min() / 10 * 10;
    return static_cast<std::int64_t>(scaled);
}

std::int64_t roundToThreeDecimals(std::int64_t value)
{
    std::int64_t quotient = value / 10;
    const std::int64_t remainder = value % 10; // same sign as value
    const std::int64_t magnitude = remainder < 0 ? -remainder : remainder;
    const std::int64_t away = value < 0 ? -1 : 1;
    // Half to even on the quotient: 125 gives 120, 135 gives 140, and -135 gives -140.
    if (magnitude > 5 || (magnitude == 5 && (quotient % 2 != 0)))
        quotient += away;
    return quotient * 10;
}

} // namespace CurrencyValue
