#pragma once
// The date-and-time dialog "Datum und Uhrzeit": the date in German long form with up-down
// buttons (1003), beside it a drop-down calendar for the same date (1004), the time (1005)
// and a default "OK" button. All start at the current date and time.

#include "PickwerkDialog.h"

class QDateEdit;
class QTimeEdit;

class CDlg_DateTime1 : public PickwerkDialog {
public:
    CDlg_DateTime1();

    QDateEdit* DateEdit() const { return m_date; }
    QDateEdit* DropDown() const { return m_dropDown; }
    QTimeEdit* TimeEdit() const { return m_time; }

private:
    QDateEdit* m_date;
    QDateEdit* m_dropDown;
    QTimeEdit* m_time;
};
