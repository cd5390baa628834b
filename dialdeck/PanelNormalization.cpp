/*
 * Converts between the value a panel shows and a normalised value, in modes 1 to 3. Both
 * directions go through the shown value's share of the range, and denormalize undoes normalize.
 */
#include "PanelNormalization.h"

namespace dialdeck {

bool PanelNormalization::usable(int mode, double minimum, double maximum)
{
    // An empty range (maximum equal to minimum) would divide by zero: refused like a reversed one.
    return mode >= NORM_0_TO_1 && mode <= NORM_MINUS1_TO_1 && maximum > minimum;
}

std::optional<double> PanelNormalization::normalize(int mode, double minimum, double maximum,
                                                    double shown)
{
    if (!usable(mode, minimum, maximum))
        return std::nullopt;
    // Example: range 0 to 10, shown 2.5 gives unit 0.25. Mode 2 then gives -0.75 and mode 3 gives
    // -0.5.
    const double unit = (shown - minimum) / (maximum - minimum);
    switch (mode) {
    case NORM_0_TO_1: return unit;
    case NORM_MINUS1_TO_0: return unit - 1.0;
    default: return unit * 2.0 - 1.0;
    }
}

std::optional<double> PanelNormalization::denormalize(int mode, double minimum, double maximum,
                                                      double normed)
{
    if (!usable(mode, minimum, maximum))
        return std::nullopt;
    const double range = maximum - minimum;
    switch (mode) {
    case NORM_0_TO_1: return normed * range + minimum;
    // Example: normed -0.75 on range 0 to 10 gives (0.25) × 10 + 0 = 2.5.
    case NORM_MINUS1_TO_0: return (normed + 1.0) * range + minimum;
    default: return (normed + 1.0) * range * 0.5 + minimum;
    }
}

} // namespace dialdeck
