#include "PanelValueRange.h"

#include <algorithm>

namespace dialdeck {

bool PanelValueRange::setValue(double value)
{
    const double next = isRange() ? std::clamp(value, m_minimum, m_maximum) : value;
    const bool changed = next != m_value;
    m_value = next;
    return changed;
}

bool PanelValueRange::setMinimum(double minimum)
{
    m_minimum = minimum;
    return setValue(m_value);
}

bool PanelValueRange::setMaximum(double maximum)
{
    m_maximum = maximum;
    return setValue(m_value);
}

} // namespace dialdeck
