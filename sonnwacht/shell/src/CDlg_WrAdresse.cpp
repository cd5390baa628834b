/*
 * Asks for the address of one inverter and keeps it in Address only when it passes CheckAddress. A
 * non-negative inverterIndex prefills the field with the given address and numbers the inverter
 * from that index. Otherwise the field starts at "00" and the number comes from wrNumber.
 */
#include "sonnwacht/shell/CDlg_WrAdresse.h"

#include "platform/MessageService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

CDlg_WrAdresse::CDlg_WrAdresse(QWidget* parent, int wrNumber, int inverterIndex, const std::string& address)
    : QDialog(parent), InverterIndex(inverterIndex), Address(address)
{
    setWindowTitle(QString::fromUtf8("Adresse hinzufügen"));
    auto* form = new QFormLayout(this);
    m_inverter = new QLineEdit(this);
    m_inverter->setEnabled(false);
    // The label is one-based: index 0 shows "Wechselrichter 1", and with a negative index wrNumber
    // 2 shows "Wechselrichter 3".
    const int number = inverterIndex >= 0 ? inverterIndex + 1 : wrNumber + 1;
    m_inverter->setText(QString("Wechselrichter %1").arg(number));
    m_address = new QLineEdit(this);
    m_address->setText(inverterIndex >= 0 ? QString::fromStdString(address) : QString("00"));
    form->addRow("Wechselrichter", m_inverter);
    form->addRow("Adresse", m_address);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlg_WrAdresse::accept);
    form->addRow(buttons);
}

// Returns the refusal text, or an empty string when the address is accepted.
std::string CDlg_WrAdresse::CheckAddress(const std::string& address)
{
    if (address.empty())
        return "Bitte geben Sie eine Adresse ein";
    for (const char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        // Control characters below 0x20 and 0x7F are refused as well, with the same message that
        // names only ";" and ":".
        if (c == ';' || c == ':' || c < 0x20 || c == 0x7F)
            return "Die Adresse darf die Zeichen \";\" und \":\" nicht enthalten.";
    }
    return {};
}

bool CDlg_WrAdresse::OnOK()
{
    const std::string text = m_address->text().toStdString();
    const std::string refusal = CheckAddress(text);
    if (!refusal.empty()) {
        platform::messageBox(refusal);
        return false;
    }
    // Address changes only after the check has passed, so a refused entry leaves the value from
    // the constructor.
    Address = text;
    return true;
}

void CDlg_WrAdresse::accept()
{
    if (OnOK())
        QDialog::accept();
}
