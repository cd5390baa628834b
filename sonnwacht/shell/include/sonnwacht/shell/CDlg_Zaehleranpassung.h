#pragma once
// Dialog "Stromzähleranpassung": the period, the database reading at its end, the meter's
// actual reading and the difference to spread. "Start" and "Übernehmen" check the dates and
// compute; "Start" then closes with OK, and record() holds what job 3 needs.

#include "CZaehleranpassung.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;

class CDlg_Zaehleranpassung : public QDialog {
public:
    explicit CDlg_Zaehleranpassung(QWidget* parent = nullptr);

    // Reads the dates, checks them, computes and shows the readings and the difference.
    bool UpdateValues();
    const CZaehleranpassung& record() const { return m_record; }

private:
    void onStart();
    void onDateChosen();

    CZaehleranpassung m_record;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_actual = nullptr;
    QLineEdit* m_difference = nullptr;
    bool m_updating = false;
};
