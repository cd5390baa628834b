#pragma once
// How the panel's numeric display writes its value: the number with a fixed count of decimals
// followed by a blank and the shown unit, or a fixed text alone (the on/off texts of a button
// panel). Built from the number and the unit, never from text taken from a file.

#include <string>

namespace dialdeck {

class PanelNumberFormat {
public:
    static constexpr int kMaxDecimals = 15;

    // Two decimals, no unit.
    PanelNumberFormat();
    // The value with `decimals` decimals (bounded to 0 to 15), a blank and the unit.
    static PanelNumberFormat numberWithUnit(int decimals, const std::string& unit);
    // The text alone, whatever the value.
    static PanelNumberFormat literal(const std::string& text);

    // The display text of a value (decimal comma).
    std::string text(double value) const;
    // The format in the numeric display's own notation: ".00 \" kW\"" or "\" - Ein\"".
    std::string pattern() const;

    bool showsNumber() const { return m_showsNumber; }
    int decimals() const { return m_decimals; }
    const std::string& suffix() const { return m_suffix; }

    bool operator==(const PanelNumberFormat&) const = default;

private:
    bool m_showsNumber = true;
    int m_decimals = 2;
    std::string m_suffix;
};

} // namespace dialdeck
