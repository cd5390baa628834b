#include "PanelValueRange.h"

#include <algorithm>
#include <cmath>

namespace dialdeck {

bool PanelValueRange::setValue(double value)
{
    // A value that is no number is not taken: unequal even to itself, it would count as a
    // change at every set, and knob and display pass changes on to each other.
    if (std::isnan(value))
        return false;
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
