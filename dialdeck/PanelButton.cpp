/*
 * Paints the checkable on/off button in one of three looks chosen through PanelStyleTable from its
 * style number. QAbstractButton's toggled signal is relayed as valueChanged, so a click and a
 * state set by program report the same way. Mouse presses and releases are bracketed by mouseDown
 * and mouseUp even in indicator mode. In that mode the base handlers are skipped, so the checked
 * state cannot change by hand.
 */
#include "PanelButton.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace dialdeck {

namespace {

const QColor kOnColour(40, 200, 60);
const QColor kOffColour(40, 70, 45);
const QColor kFrameColour(60, 60, 60);

// The largest square centred in the rectangle, a little inside it.
QRectF centredSquare(const QRect& area)
{
    // Example: a 100×60 area gives side 0.9 × 60 = 54. A degenerate rectangle is clamped to 0,
    // never negative.
    const qreal side = std::max(0.0, std::min(area.width(), area.height()) * 0.9);
    QRectF square(0, 0, side, side);
    square.moveCenter(QRectF(area).center());
    return square;
}

} // namespace

PanelButton::PanelButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    // Switched with the mouse only: a key press would reach no input flag.
    setFocusPolicy(Qt::NoFocus);
    // Fires for clicks and for setOn/setChecked alike.
    connect(this, &QAbstractButton::toggled, this, &PanelButton::valueChanged);
}

void PanelButton::setStyleNumber(int style)
{
    m_style = style;
    // Repaints at once in the look of the new style.
    update();
}

void PanelButton::mousePressEvent(QMouseEvent* event)
{
    // Emitted before the mode check, so an indicator still reports the press.
    emit mouseDown();
    // In indicator mode the event is accepted but never reaches QAbstractButton, so no toggle
    // happens.
    if (acceptsInput())
        QAbstractButton::mousePressEvent(event);
    else
        event->accept();
}

void PanelButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (acceptsInput())
        QAbstractButton::mouseReleaseEvent(event);
    else
        event->accept();
    // Sent after the base release, which is where QAbstractButton toggles on a click. Any
    // valueChanged therefore arrives before mouseUp.
    emit mouseUp();
}

void PanelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (look()) {
    case ButtonLook::Led: paintLed(painter); break;
    case ButtonLook::ToggleSwitch: paintToggleSwitch(painter); break;
    case ButtonLook::PushButton: paintPushButton(painter); break;
    }
}

void PanelButton::paintLed(QPainter& painter) const
{
    const QRectF lamp = centredSquare(rect());
    painter.setPen(QPen(kFrameColour, 2));
    painter.setBrush(isOn() ? kOnColour : kOffColour);
    painter.drawEllipse(lamp);
}

void PanelButton::paintToggleSwitch(QPainter& painter) const
{
    const QRectF square = centredSquare(rect());
    // The track is half the square's height. A radius of half that height gives rounded ends.
    QRectF track(0, 0, square.width(), square.height() * 0.5);
    track.moveCenter(square.center());
    const qreal radius = track.height() / 2;
    painter.setPen(QPen(kFrameColour, 2));
    painter.setBrush(isOn() ? kOnColour : QColor(170, 170, 170));
    painter.drawRoundedRect(track, radius, radius);

    // The thumb is 4 px smaller than the track. Example: side 54 gives a 54×27 track, radius 13.5
    // and a 23 px thumb.
    QRectF thumb(0, 0, track.height() - 4, track.height() - 4);
    // The thumb's centre sits one radius in from the end that shows the state: right when on, left
    // when off.
    const qreal x = isOn() ? track.right() - radius : track.left() + radius;
    thumb.moveCenter(QPointF(x, track.center().y()));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawEllipse(thumb);
}

void PanelButton::paintPushButton(QPainter& painter) const
{
    const QRectF face = centredSquare(rect());
    // The face looks pressed both while held down and while on.
    const bool sunk = isOn() || isDown();
    painter.setPen(QPen(sunk ? QColor(30, 30, 30) : QColor(230, 230, 230), 3));
    painter.setBrush(sunk ? QColor(150, 150, 150) : QColor(200, 200, 200));
    painter.drawRoundedRect(face, 6, 6);

    // The lamp is 30% of the face, centred on it.
    QRectF lamp(0, 0, face.width() * 0.3, face.height() * 0.3);
    lamp.moveCenter(face.center());
    painter.setPen(QPen(kFrameColour, 1));
    painter.setBrush(isOn() ? kOnColour : kOffColour);
    painter.drawEllipse(lamp);
}

} // namespace dialdeck
