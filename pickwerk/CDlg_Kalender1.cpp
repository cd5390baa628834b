#include "CDlg_Kalender1.h"

#include "platform/Clock.h"

#include <QCalendarWidget>

CDlg_Kalender1::CDlg_Kalender1() : PickwerkDialog(QStringLiteral("Kalender"), 154, 118)
{
    m_calendar = new QCalendarWidget(this);
    // A plain month: no week numbers, no mark on today beyond the selection.
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setSelectedDate(platform::Clock::now().toQDate());
    place(m_calendar, "1001", 8, 7, 139, 86);
    addOkButton(51, 97, 50, 14);
    makeRoomFor(m_calendar);
    m_calendar->setFocus();
}
