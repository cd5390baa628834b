#pragma once
// Numbers in files are written and read locale-independently with a decimal point;
// the display shows a comma and typed input accepts one.

#include <string>
#include <string_view>

namespace platform {

class Numbers {
public:
    // "%.<decimals>f" with a point, whatever the process locale.
    static std::string format(double value, int decimals);
    // "%d".
    static std::string formatInt(long long value);

    // C-style reading of the number at the start of the text: leading blanks skipped,
    // reading stops at the first character that cannot continue the number, 0 when none.
    static double parseDouble(std::string_view text);
    // The same reading, false (and value 0) when no digit could be read: an empty text, a
    // sign or point alone, digits of other scripts.
    static bool readDouble(std::string_view text, double& value);
    static long parseInt(std::string_view text);

    // Display form: every "." becomes ",".
    static std::string toDisplay(std::string text);
    // Display form of format(value, decimals).
    static std::string formatDisplay(double value, int decimals);
    // Typed input: a comma counts as the decimal mark.
    static double parseTyped(std::string_view text);
};

} // namespace platform
