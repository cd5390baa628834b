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
    return "." + std::string(static_cast<std::size_t>(m_decimals), '0') + " " + quoted;
}

} // namespace dialdeck
