#include "PanelNumEdit.h"

#include "platform/Numbers.h"

#include <QKeyEvent>

#include <algorithm>

namespace dialdeck {

PanelNumEdit::PanelNumEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignCenter);
    setReadOnly(true);
    connect(this, &QLineEdit::returnPressed, this, &PanelNumEdit::commitTyping);
    showValue();
}

void PanelNumEdit::setNumericValue(double value)
{
    showValue(m_range.setValue(value));
}

void PanelNumEdit::setMinimum(double minimum)
{
    showValue(m_range.setMinimum(minimum));
}

void PanelNumEdit::setMaximum(double maximum)
{
    showValue(m_range.setMaximum(maximum));
}

void PanelNumEdit::setMode(int mode)
{
    m_mode = mode;
    setReadOnly(!acceptsInput());
    if (!acceptsInput() && m_typing) {
        // An entry cut short by the switch to display mode is dropped, yet ends as every
        // entry does, with a report of the kept value: the panel waits for that report.
        m_typing = false;
        showValue(true);
    }
}

void PanelNumEdit::setFormat(const PanelNumberFormat& format)
{
    m_format = format;
    showValue();
}

void PanelNumEdit::showValue(bool changed)
{
    if (!m_typing)
        setText(QString::fromStdString(m_format.text(m_range.value())));
    if (changed)
        emit valueChanged(m_range.value());
}

void PanelNumEdit::commitTyping()
{
    if (!m_typing || !acceptsInput())
        return;
    m_typing = false;
    const std::string typed = text().toStdString();
    const bool hasNumber = std::any_of(typed.begin(), typed.end(),
                                       [](char c) { return c >= '0' && c <= '9'; });
    if (hasNumber)
        m_range.setValue(platform::Numbers::parseTyped(typed));
    // A finished entry always reports, even one that repeats the value: it is what ends the
    // user's typing for the panel.
    showValue(true);
}

void PanelNumEdit::keyPressEvent(QKeyEvent* event)
{
    // In display mode keys are refused and reported to nobody: a key down without the
    // value change that ends an entry would leave the panel waiting for input for good.
    if (!acceptsInput()) {
        event->accept();
        return;
    }
    emit keyDown();
    // Every key counts as typing, Return too, so that every key down is followed by a commit.
    m_typing = true;
    QLineEdit::keyPressEvent(event);
}

void PanelNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    commitTyping();
}

} // namespace dialdeck
