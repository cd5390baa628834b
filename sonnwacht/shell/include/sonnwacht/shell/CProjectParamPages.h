#pragma once
// The simple pages of "Projekteinstellungen": each shows a few fields of the record.
// Page 2 (the inverters) has a class of its own.

#include "sonnwacht/shell/CProjectParamPage.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

// "Allgemein": name and feed-in tariff.
class CDlg_ProjectParam_Page1 : public CProjectParamPage {
public:
    CDlg_ProjectParam_Page1(QWidget* parent, const CProjectParameters& record);
    void Store(CProjectParameters& record) const override;
    void DisableAll() override;
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* TariffEdit() const { return m_tariff; }
    // The open project's settings: the name stays as it is.
    void LockName();

private:
    QLineEdit* m_name;
    QLineEdit* m_tariff;
};

// "Sonnlog": the dial-up connection and the logger's addresses.
class CDlg_ProjectParam_Page3 : public CProjectParamPage {
public:
    CDlg_ProjectParam_Page3(QWidget* parent, const CProjectParameters& record);
    void Store(CProjectParameters& record) const override;
    QCheckBox* SelectBox() const { return m_select; }
    QLineEdit* ConnectionEdit() const { return m_connection; }

private:
    void UpdateEnabling();
    QCheckBox* m_select;
    QLineEdit* m_connection;
    QLineEdit* m_ip;
    QLineEdit* m_url;
};

// "E-Mail": internet connection and mail account.
class CDlg_ProjectParam_Page4 : public CProjectParamPage {
public:
    CDlg_ProjectParam_Page4(QWidget* parent, const CProjectParameters& record);
    void Store(CProjectParameters& record) const override;
    QCheckBox* PermanentBox() const { return m_permanent; }
    QCheckBox* SelectBox() const { return m_select; }
    QLineEdit* ConnectionEdit() const { return m_connection; }

private:
    void UpdateEnabling();
    QCheckBox* m_permanent;
    QCheckBox* m_select;
    QLineEdit* m_connection;
    QLineEdit* m_account;
    QLineEdit* m_subject;
};

// "Tagesfiles": first day and storage interval.
class CDlg_ProjectParam_Page5 : public CProjectParamPage {
public:
    CDlg_ProjectParam_Page5(QWidget* parent, const CProjectParameters& record);
    void Store(CProjectParameters& record) const override;
    QDateEdit* DateEdit() const { return m_date; }
    QComboBox* IntervalList() const { return m_interval; }

private:
    QDateEdit* m_date;
    QComboBox* m_interval;
};

// "Darstellung": inverters per chart.
class CDlg_ProjectParam_Page6 : public CProjectParamPage {
public:
    CDlg_ProjectParam_Page6(QWidget* parent, const CProjectParameters& record);
    void Store(CProjectParameters& record) const override;
    QComboBox* RowsList() const { return m_rows; }

private:
    QComboBox* m_rows;
};

// "Stromzähler": the two meter readings, kept as typed until OK checks them.
class CDlg_ProjectParam_Page7 : public CProjectParamPage {
public:
    CDlg_ProjectParam_Page7(QWidget* parent, const CProjectParameters& record);
    void Store(CProjectParameters& record) const override;
    QLineEdit* PreviousMetersEdit() const { return m_previous; }
    QLineEdit* NewMeterEdit() const { return m_new; }

private:
    QLineEdit* m_previous;
    QLineEdit* m_new;
};
