#pragma once
// "Adresse hinzufügen": the logger address of one inverter, for a new inverter or an edit.

#include <QDialog>

#include <string>

class QLineEdit;

class CDlg_WrAdresse : public QDialog {
public:
    // wrNumber is the project's inverter count; a new inverter gets the number wrNumber + 1.
    CDlg_WrAdresse(QWidget* parent, int wrNumber, int inverterIndex = -1,
                   const std::string& address = std::string());

    // Checks the typed address; true (and Address set) when it may be stored.
    bool OnOK();
    void accept() override;

    // The refusal of an address, empty when it is fine. The day-yield files store
    // "address: value; " and are read back at those characters.
    static std::string CheckAddress(const std::string& address);

    QLineEdit* InverterEdit() const { return m_inverter; }
    QLineEdit* AddressEdit() const { return m_address; }

    int InverterIndex = -1;
    std::string Address;

private:
    QLineEdit* m_inverter = nullptr;
    QLineEdit* m_address = nullptr;
};
