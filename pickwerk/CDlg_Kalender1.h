#pragma once
// The calendar dialog "Kalender": a month calendar (1001) opened at today's date and a
// default "OK" button.

#include "PickwerkDialog.h"

class QCalendarWidget;

class CDlg_Kalender1 : public PickwerkDialog {
public:
    CDlg_Kalender1();

    QCalendarWidget* Calendar() const { return m_calendar; }

private:
    QCalendarWidget* m_calendar;
};
