/*
 * Implements the shared dialog frame. A derived constructor places each control, adds the OK
 * button, and only then calls makeRoomFor, because makeRoomFor moves just the children that exist
 * at that moment. All sizes pass through the dialog units of the QDialog font.
 */
#include "PickwerkDialog.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>

#include <algorithm>

PickwerkDialog::PickwerkDialog(const QString& caption, int widthUnits, int heightUnits)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_units(QApplication::font("QDialog"))
{
    setWindowTitle(caption);
    setLocale(QLocale(QLocale::German, QLocale::Germany));
    setModal(true);
    // m_units was built in the initializer list, so this size already uses the font's units.
    setFixedSize(m_units.size(widthUnits, heightUnits));
}

void PickwerkDialog::place(QWidget* control, const char* id, int left, int top, int width, int height)
{
    control->setObjectName(QString::fromLatin1(id));
    control->setGeometry(m_units.rect(left, top, width, height));
    control->setFocusPolicy(Qt::StrongFocus);
    control->show();
}

void PickwerkDialog::addOkButton(int left, int top, int width, int height)
{
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    place(m_ok, "1", left, top, width, height);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void PickwerkDialog::makeRoomFor(QWidget* control)
{
    // needed is the larger of the two size hints in each direction. For example, needs of 180×150
    // against a control of 208×140 give extraWidth 0 and extraHeight 10.
    const QSize needed = control->minimumSizeHint().expandedTo(control->sizeHint());
    const int extraWidth = std::max(0, needed.width() - control->width());
    const int extraHeight = std::max(0, needed.height() - control->height());
    if (extraWidth == 0 && extraHeight == 0)
        return;
    const QRect old = control->geometry();
    for (QWidget* other : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other == control)
            continue;
        QPoint at = other->pos();
        // A child both right of and below the control gets both shifts.
        if (at.x() > old.right())
            at.rx() += extraWidth;
        // What lies below moves down and stays centred under the grown control.
        if (at.y() > old.bottom())
            at += QPoint(extraWidth / 2, extraHeight);
        other->move(at);
    }
    control->resize(control->width() + extraWidth, control->height() + extraHeight);
    // The dialog grows by the same amounts and stays fixed at its new size.
    setFixedSize(width() + extraWidth, height() + extraHeight);
}
