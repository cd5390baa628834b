/*
 * Maps QDial's integer positions 0 to kSteps onto the real value held in PanelValueRange. Values
 * set by program pass through m_range first, then showValue moves the dial. While the dial moves,
 * m_positioning makes onDialMoved ignore the dial's own valueChanged. Turns by the user go the
 * other way: the position becomes a real value and pointerValueChanged is emitted. Wheel and keys
 * are ignored. In indicator mode, mouse input is swallowed, but mouseDown and mouseUp are still
 * emitted.
 */
#include "PanelKnob.h"

#include <QMouseEvent>
#include <QPalette>

#include <cmath>

namespace dialdeck {

PanelKnob::PanelKnob(QWidget* parent)
    : QDial(parent)
{
    setRange(0, kSteps);
    // With kSteps 1000 this gives a single step of 10 and a page step of 100.
    setSingleStep(kSteps / 100);
    setPageStep(kSteps / 10);
    setNotchTarget(8.0);
    setWrapping(false);
    // The knob is worked with the mouse only: turns by wheel or keys would reach no input flag.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QDial::valueChanged, this, &PanelKnob::onDialMoved);
    // Applies the palette of style 0 at construction.
    setStyleNumber(0);
}

void PanelKnob::setRealValue(double value)
{
    showValue(m_range.setValue(value));
}

void PanelKnob::setAxisMinimum(double minimum)
{
    showValue(m_range.setMinimum(minimum));
}

void PanelKnob::setAxisMaximum(double maximum)
{
    showValue(m_range.setMaximum(maximum));
}

void PanelKnob::showValue(bool changed)
{
    int position = 0;
    // When m_range is not a range, the dial rests at position 0.
    if (m_range.isRange()) {
        // Example: axis 0 to 10, value 2.5 gives share 0.25, which rounds to position 250.
        const double share = (m_range.value() - m_range.minimum()) / (m_range.maximum() - m_range.minimum());
        position = static_cast<int>(std::lround(share * kSteps));
    }
    // The guard keeps onDialMoved from replacing the exact program value with the rounded
    // position.
    m_positioning = true;
    setValue(position);
    m_positioning = false;
    // The signal is sent only when the range reported a change.
    if (changed)
        emit pointerValueChanged(m_range.value());
}

void PanelKnob::onDialMoved(int position)
{
    if (m_positioning || !m_range.isRange())
        return;
    const double span = m_range.maximum() - m_range.minimum();
    // Example: position 250 on axis 0 to 10 gives 2.5. Values set by hand therefore move in steps
    // of span/1000.
    m_range.setValue(m_range.minimum() + span * position / kSteps);
    emit pointerValueChanged(m_range.value());
}

void PanelKnob::setStyleNumber(int style)
{
    m_style = style;
    QPalette colours = palette();
    switch (look()) {
    case KnobLook::Knob:
        setNotchesVisible(true);
        colours.setColor(QPalette::Button, QColor(70, 70, 80));
        colours.setColor(QPalette::Highlight, QColor(240, 240, 240));
        break;
    case KnobLook::Gauge:
        setNotchesVisible(true);
        colours.setColor(QPalette::Button, QColor(230, 230, 220));
        colours.setColor(QPalette::Highlight, QColor(200, 30, 30));
        break;
    case KnobLook::Meter:
        setNotchesVisible(false);
        colours.setColor(QPalette::Button, QColor(245, 245, 245));
        colours.setColor(QPalette::Highlight, QColor(20, 20, 160));
        break;
    }
    setPalette(colours);
    update();
}

void PanelKnob::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown();
    if (acceptsInput())
        QDial::mousePressEvent(event);
    else
        event->accept();
}

void PanelKnob::mouseMoveEvent(QMouseEvent* event)
{
    if (acceptsInput())
        QDial::mouseMoveEvent(event);
    else
        event->accept();
}

void PanelKnob::mouseReleaseEvent(QMouseEvent* event)
{
    if (acceptsInput())
        QDial::mouseReleaseEvent(event);
    else
        event->accept();
    emit mouseUp();
}

void PanelKnob::wheelEvent(QWheelEvent* event)
{
    // Ignored events go on to the parent widget, so the dial never turns by wheel.
    event->ignore();
}

void PanelKnob::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

} // namespace dialdeck
