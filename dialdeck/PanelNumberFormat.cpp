#include "PanelNumberFormat.h"

#include "platform/Numbers.h"

#include <algorithm>

namespace dialdeck {

PanelNumberFormat::PanelNumberFormat() = default;

PanelNumberFormat PanelNumberFormat::numberWithUnit(int decimals, const std::string& unit)
{
    PanelNumberFormat format;
    format.m_decimals = std::clamp(decimals, 0, kMaxDecimals);
    format.m_suffix = " " + unit;
    return format;
}

PanelNumberFormat PanelNumberFormat::literal(const std::string& text)
{
    PanelNumberFormat format;
    format.m_showsNumber = false;
    format.m_decimals = 0;
    format.m_suffix = text;
    return format;
}

std::string PanelNumberFormat::text(double value) const
{
    if (!m_showsNumber)
        return m_suffix;
    return platform::Numbers::formatDisplay(value, m_decimals) + m_suffix;
}

std::string PanelNumberFormat::pattern() const
{
    const std::string quoted = "\"" + m_suffix + "\"";
    if (!m_showsNumber)
        return quoted;
    // Appended, not inserted in front: GCC 12 takes an insert at the front of a new string for
    // an overlapping copy (-Wstringop-overflow).
    std::string pattern = ".";
    pattern.append(static_cast<std::size_t>(m_decimals), '0');
    pattern += ' ';
    pattern += quoted;
    return pattern;
}

} // namespace dialdeck
