#pragma once
// Dialog "Stromzähleranpassung entfernen": the period whose adjustments are removed and the
// database reading at its end. "Start" checks the dates and closes with OK.

#include "CZaehleranpassung.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;

class CDlg_Zaehleranpassung_entfernen : public QDialog {
public:
    explicit CDlg_Zaehleranpassung_entfernen(QWidget* parent = nullptr);

    bool UpdateValues();
    const CZaehleranpassung& record() const { return m_record; }

private:
    void onDateChosen();

    CZaehleranpassung m_record;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QLineEdit* m_database = nullptr;
    bool m_updating = false;
};
