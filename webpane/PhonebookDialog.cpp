/*
 * Shows the dial-up backend's entries in a list and dials the chosen one through a DialDialog. The
 * list is filled once, when the dialog is built. With no entries, the dial button stays off and a
 * note explains how to set up a connection. A failed dial keeps the dialog open with the failure
 * in the note, so another entry can be tried.
 */
#include "PhonebookDialog.h"

#include "DialDialog.h"
#include "DialupBackend.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

PhonebookDialog::PhonebookDialog(DialupBackend& backend, QWidget* parent)
    : QDialog(parent), m_backend(backend), m_list(new QListWidget(this)), m_note(new QLabel(this)),
      m_dial(new QPushButton(QStringLiteral("Wählen"), this)), m_close(new QPushButton(QStringLiteral("Schließen"), this))
{
    setWindowTitle(QStringLiteral("DFÜ-Netzwerk"));
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Verbindung auswählen:"), this));
    layout->addWidget(m_list);
    layout->addWidget(m_note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_dial);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    for (const std::string& name : m_backend.entries())
        m_list->addItem(QString::fromStdString(name));
    m_dial->setEnabled(m_list->count() > 0);
    m_dial->setDefault(m_list->count() > 0);
    m_note->setWordWrap(true);
    if (m_list->count() == 0) {
        m_note->setText(QStringLiteral(
            "Es ist keine DFÜ-Verbindung eingerichtet, die gewählt werden könnte.\n\n"
            "Richten Sie eine Wählverbindung in NetworkManager (Mobilfunk, DSL/PPPoE) oder als "
            "pppd-Gegenstelle in /etc/ppp/peers ein, und versuchen Sie es dann erneut.\n\n"
            "Oder verbinden Sie den Rechner über Kabel oder WLAN mit dem Netz: Dann muss nichts gewählt "
            "werden."));
        m_close->setDefault(true);
    }
    connect(m_dial, &QPushButton::clicked, this, &PhonebookDialog::onDial);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

void PhonebookDialog::onDial()
{
    // Without a selection, the first entry is dialled. An empty list leaves nothing to do.
    QListWidgetItem* item = m_list->currentItem() ? m_list->currentItem() : m_list->item(0);
    if (!item)
        return;
    DialDialog dialog(m_backend, item->text().toStdString(), this);
    if (dialog.dial(false)) {
        m_dialled = true;
        m_error = 0;
        // A success clears any error left by an earlier attempt before the dialog closes as
        // accepted.
        accept();
        return;
    }
    m_error = dialog.error();
    m_note->setText(DialDialog::failureText(item->text().toStdString(), m_error));
}
