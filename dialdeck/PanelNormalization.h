#pragma once
// Conversion between a model's normalised value and the value a panel shows,
// by the panel's normalisation mode and value range.

#include <optional>

namespace dialdeck {

// Normalisation modes (nWertNormiert); every mode below NORM_0_TO_1 passes values unconverted.
enum NormMode : int {
    NORM_NONE = 0,
    NORM_0_TO_1 = 1,
    NORM_MINUS1_TO_0 = 2,
    NORM_MINUS1_TO_1 = 3,
};

class PanelNormalization {
public:
    // Whether a value in this mode is converted at all.
    static bool converts(int mode) { return mode >= NORM_0_TO_1; }

    // Displayed value -> normalised value. Empty when the mode is not 1 to 3 or the range
    // is not usable (maximum not above minimum).
    static std::optional<double> normalize(int mode, double minimum, double maximum, double shown);
    // Normalised value -> displayed value; empty under the same conditions.
    static std::optional<double> denormalize(int mode, double minimum, double maximum, double normed);

private:
    static bool usable(int mode, double minimum, double maximum);
};

} // namespace dialdeck
