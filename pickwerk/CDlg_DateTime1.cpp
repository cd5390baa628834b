/*
 * Builds the date-and-time dialog on the shared frame. Both date pickers and the time edit start
 * from one reading of the clock and are placed in dialog units. The two date pickers are wired so
 * that each copies the other's date.
 */
#include "CDlg_DateTime1.h"

#include "platform/Clock.h"

#include <QDateEdit>
#include <QDateTime>
#include <QTimeEdit>

namespace {

void setUpDate(QDateEdit* edit, const QLocale& locale, const QDate& date)
{
    edit->setLocale(locale);
    edit->setDisplayFormat(locale.dateFormat(QLocale::LongFormat));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setDate(date);
}

} // namespace

CDlg_DateTime1::CDlg_DateTime1() : PickwerkDialog(QStringLiteral("Datum und Uhrzeit"), 191, 95)
{
    // One reading serves date and time, so the two cannot fall on either side of midnight.
    const QDateTime now = platform::Clock::now().toQDateTime();
    m_date = new QDateEdit(this);
    setUpDate(m_date, locale(), now.date());
    place(m_date, "1003", 7, 7, 160, 26);

    // Only the drop-down button of this picker shows; its calendar sets the same date.
    m_dropDown = new QDateEdit(this);
    m_dropDown->setCalendarPopup(true);
    setUpDate(m_dropDown, locale(), now.date());
    place(m_dropDown, "1004", 172, 7, 12, 26);
    // Each picker copies a changed date into the other; the cycle stops because setting an equal
    // date raises no further change.
    connect(m_date, &QDateEdit::dateChanged, m_dropDown, &QDateEdit::setDate);
    connect(m_dropDown, &QDateEdit::dateChanged, m_date, &QDateEdit::setDate);

    m_time = new QTimeEdit(this);
    m_time->setLocale(locale());
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_time->setTime(now.time());
    place(m_time, "1005", 7, 39, 160, 26);

    addOkButton(70, 74, 50, 14);
    // Focus starts on the up-down date field, not on the OK button.
    m_date->setFocus();
}
