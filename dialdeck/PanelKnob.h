#pragma once
// The panel's knob: a dial that holds a real value between its axis minimum and maximum.
// QDial counts in whole steps, so the dial position is a scaled image of the real value;
// values set by program are kept exactly.

#include "PanelStyleTable.h"
#include "PanelValueRange.h"

#include <QDial>

namespace dialdeck {

class PanelKnob : public QDial {
    Q_OBJECT
public:
    // Pointer modes: the first accepts the user's hand, the second only indicates.
    static constexpr int kPointerControl = 0;
    static constexpr int kPointerIndicator = 1;

    explicit PanelKnob(QWidget* parent = nullptr);

    double realValue() const { return m_range.value(); }
    // Sets the value (kept within the axis when the axis is a real range); a new value fires
    // pointerValueChanged, as a turn by the user does.
    void setRealValue(double value);

    double axisMinimum() const { return m_range.minimum(); }
    double axisMaximum() const { return m_range.maximum(); }
    void setAxisMinimum(double minimum);
    void setAxisMaximum(double maximum);

    int pointerMode() const { return m_pointerMode; }
    void setPointerMode(int mode) { m_pointerMode = mode; }
    bool acceptsInput() const { return m_pointerMode == kPointerControl; }

    int styleNumber() const { return m_style; }
    void setStyleNumber(int style);
    KnobLook look() const { return PanelStyleTable::knobLook(m_style); }

signals:
    void pointerValueChanged(double value);
    void mouseDown();
    void mouseUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr int kSteps = 1000;

    // Shows the value, and reports it when it changed.
    void showValue(bool changed);
    void onDialMoved(int position);

    PanelValueRange m_range{0.0, 10.0};
    int m_pointerMode = kPointerIndicator;
    int m_style = 0;
    bool m_positioning = false;
};

} // namespace dialdeck
