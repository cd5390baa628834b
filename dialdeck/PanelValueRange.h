#pragma once
// A control's real value between its minimum and maximum. The value is held within the two
// only while they form a range (maximum above minimum); otherwise it is taken as it comes.

namespace dialdeck {

class PanelValueRange {
public:
    PanelValueRange(double minimum, double maximum) : m_minimum(minimum), m_maximum(maximum) {}

    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    bool isRange() const { return m_maximum > m_minimum; }

    // Each returns whether the value changed. A NaN value is ignored.
    bool setValue(double value);
    bool setMinimum(double minimum);
    bool setMaximum(double maximum);

private:
    double m_value = 0.0;
    double m_minimum;
    double m_maximum;
};

} // namespace dialdeck
