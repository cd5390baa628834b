/*
 * Shows a modal progress dialog while a worker thread dials one entry through the dial-up backend,
 * and turns a failed dial's code into a German message. dial() starts the worker, then runs the
 * dialog's event loop on the calling thread. The worker posts done() back to that loop when the
 * backend returns, which ends exec(). Only after the thread is joined are its result and error
 * read.
 */
#include "DialDialog.h"

#include "DialupBackend.h"

#include "platform/MessageService.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QVBoxLayout>

#include <thread>

DialDialog::DialDialog(DialupBackend& backend, std::string name, QWidget* parent)
    : QDialog(parent), m_backend(backend), m_name(std::move(name))
{
    setWindowTitle(QStringLiteral("DFÜ-Verbindung"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Verbindung mit \"%1\" wird hergestellt...").arg(QString::fromStdString(m_name)), this));
    auto* bar = new QProgressBar(this);
    // A range of 0 to 0 makes the bar a busy indicator with no percentage.
    bar->setRange(0, 0);
    layout->addWidget(bar);
    setMinimumWidth(320);
}

QString DialDialog::failureText(const std::string& name, int error)
{
    const QString entry = QString::fromStdString(name);
    const QString setUp = QStringLiteral("Richten Sie die Wählverbindung in NetworkManager (Mobilfunk, DSL/PPPoE) "
                                         "oder als pppd-Gegenstelle in /etc/ppp/peers ein, oder tragen Sie in den "
                                         "Projekteinstellungen den Namen einer eingerichteten Verbindung ein.");
    // An empty name is reported this way whatever the error code is.
    if (name.empty())
        return QStringLiteral("Es ist keine DFÜ-Verbindung angegeben, die gewählt werden könnte.\n\n") + setUp;
    switch (error) {
    case DialupBackend::kErrorUnknownEntry:
        return QStringLiteral("Die DFÜ-Verbindung \"%1\" ist nicht eingerichtet.\n\n").arg(entry) + setUp;
    case DialupBackend::kErrorNoService:
        return QStringLiteral("Die DFÜ-Verbindung \"%1\" kann nicht gewählt werden: NetworkManager (nmcli) ist "
                              "nicht verfügbar, und es gibt keine pppd-Gegenstelle dieses Namens.\n\n")
                   .arg(entry)
            + setUp;
    case DialupBackend::kErrorInvalidName:
        return QStringLiteral("\"%1\" ist kein gültiger Name einer DFÜ-Verbindung.\n\n").arg(entry) + setUp;
    case DialupBackend::kErrorProgramMissing:
        return QStringLiteral("Die DFÜ-Verbindung \"%1\" kann nicht gewählt werden: Das Programm zum Wählen "
                              "(nmcli oder pppd) ist nicht installiert.")
            .arg(entry);
    // Any code not named above is shown by its number, with a hint to check the hardware and
    // access data.
    default:
        return QStringLiteral("Die DFÜ-Verbindung \"%1\" konnte nicht hergestellt werden (Fehler %2).\n\n"
                              "Bitte prüfen Sie Modem, Zugangsdaten und Empfang.")
            .arg(entry)
            .arg(error);
    }
}

bool DialDialog::dial(bool showFailure)
{
    bool connected = false;
    int error = 0;
    // connected and error are captured by reference and read only after join(), so the worker's
    // writes are complete by then.
    std::thread worker([this, &connected, &error] {
        connected = m_backend.dial(m_name, error);
        // Queued, so done() runs on the dialog's thread from its event loop; if the dial ends
        // before exec() starts, the posted call waits in the queue and still closes the dialog.
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Accepted); }, Qt::QueuedConnection);
    });
    exec();
    // exec() returns only after done(), which the worker posts as its last step, so join() waits
    // at most for the thread to finish returning.
    worker.join();
    m_error = error;
    if (!connected && showFailure)
        platform::messageBox(failureText(m_name, m_error).toStdString(), std::string(), platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
    return connected;
}
