#pragma once
// "PV-Anlage": inverter count, installed power and the inverters' logger addresses. Its
// buttons and the count list change the dialog's working record at once (WrNumber and
// WrAddresses); the dialog writes that record back only on OK.

#include "sonnwacht/shell/CProjectParamPage.h"

#include <functional>

class CDlg_WrAdresse;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CDlg_ProjectParam_Page2 : public CProjectParamPage {
public:
    CDlg_ProjectParam_Page2(QWidget* parent, CProjectParameters& record);
    void Store(CProjectParameters& record) const override;

    void OnAdd();
    void OnRemove();
    void OnEdit();
    void OnCountChanged(int count);

    // Runs the address dialog; tests answer it themselves. Returns the dialog's result.
    std::function<int(CDlg_WrAdresse&)> RunAddressDialog;

    QComboBox* CountList() const { return m_count; }
    QLineEdit* PowerEdit() const { return m_power; }
    QTreeWidget* AddressList() const { return m_list; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* RemoveButton() const { return m_remove; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AppendRow(int index);
    void SelectCount();
    void UpdateButtons();
    int RunDialog(CDlg_WrAdresse& dialog);

    CProjectParameters& m_record;
    QComboBox* m_count;
    QLineEdit* m_power;
    QTreeWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_edit;
    QPushButton* m_remove;
    bool m_filling = false;
};
