#include "DialDialog.h"

#include "DialupBackend.h"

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
    bar->setRange(0, 0);
    layout->addWidget(bar);
    setMinimumWidth(320);
}

bool DialDialog::dial()
{
    bool connected = false;
    int error = 0;
    std::thread worker([this, &connected, &error] {
        connected = m_backend.dial(m_name, error);
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Accepted); }, Qt::QueuedConnection);
    });
    exec();
    worker.join();
    m_error = error;
    return connected;
}
