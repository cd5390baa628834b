#pragma once
// The panel's on/off switch: a checkable button drawn in one of a few looks by its style number.
// In indicator mode it shows its state but refuses the user's clicks.

#include "PanelStyleTable.h"

#include <QAbstractButton>

class QPainter;

namespace dialdeck {

class PanelButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kModeSwitch = 1;
    static constexpr int kModeIndicator = 3;

    explicit PanelButton(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    // Fires valueChanged when the state changes, as a click does.
    void setOn(bool on) { setChecked(on); }

    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    bool acceptsInput() const { return m_mode != kModeIndicator; }

    int styleNumber() const { return m_style; }
    void setStyleNumber(int style);
    ButtonLook look() const { return PanelStyleTable::buttonLook(m_style); }

    QSize sizeHint() const override { return {60, 60}; }

signals:
    void valueChanged(bool on);
    void mouseDown();
    void mouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintLed(QPainter& painter) const;
    void paintToggleSwitch(QPainter& painter) const;
    void paintPushButton(QPainter& painter) const;

    int m_mode = kModeIndicator;
    int m_style = 19;
};

} // namespace dialdeck
