#pragma once
// The panel's numeric display: a line edit that shows its value through a PanelNumberFormat
// and, in control mode, takes a typed value (decimal comma or point) on Return or focus loss.

#include "PanelNumberFormat.h"
#include "PanelValueRange.h"

#include <QLineEdit>

namespace dialdeck {

class PanelNumEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kModeControl = 0;
    static constexpr int kModeIndicator = 1;

    explicit PanelNumEdit(QWidget* parent = nullptr);

    double numericValue() const { return m_range.value(); }
    // A new value (kept within minimum and maximum when they form a range) is shown and fires
    // valueChanged.
    void setNumericValue(double value);

    double minimum() const { return m_range.minimum(); }
    double maximum() const { return m_range.maximum(); }
    void setMinimum(double minimum);
    void setMaximum(double maximum);

    int mode() const { return m_mode; }
    void setMode(int mode);
    bool acceptsInput() const { return m_mode == kModeControl; }

    const PanelNumberFormat& format() const { return m_format; }
    void setFormat(const PanelNumberFormat& format);

    // Takes over what the user typed, as Return does.
    void commitTyping();

signals:
    void valueChanged(double value);
    // A key pressed in control mode.
    void keyDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Shows the value, and reports it when it changed.
    void showValue(bool changed = false);

    PanelValueRange m_range{0.0, 10.0};
    int m_mode = kModeIndicator;
    PanelNumberFormat m_format;
    bool m_typing = false;
};

} // namespace dialdeck
