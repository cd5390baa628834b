/*
 * Shows the wait for the next PV data update: an animated sun, the next update time and two check
 * boxes that write ShutdownAfterUpdate and DailyUpdate straight into the application. While
 * shutdown is checked, the daily box is disabled. The Abbrechen button, the window's close and the
 * view's posted WM_CLOSE all end in reject. reject stops the daily timer through the view only
 * while the application's WaitDialog still points to this dialog, then clears that pointer.
 */
#include "sonnwacht/shell/CWaitDlg1.h"

#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/CSonnwachtView.h"

#include "platform/MessageMap.h"
#include "platform/WindowMessage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A sun whose rays light up one after the other: the program is waiting, not hanging.
class WaitAnimation : public QWidget {
public:
    // A 120 ms timer owned by the widget moves m_step through 0 to 11 and repaints, so the lit ray
    // goes round once every 12 × 120 = 1440 ms.
    explicit WaitAnimation(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName("WaitAnimation");
        setFixedSize(72, 72);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % kRays;
            update();
        });
        timer->start(120);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(245, 180, 20));
        p.drawEllipse(QPointF(0, 0), 14, 14);
        for (int i = 0; i < kRays; ++i) {
            // age counts how many steps ago ray i was lit, 0 for the current ray. Adding kRays
            // keeps the value non-negative before the modulo. For example, with m_step 2 and i 5:
            // (2 - 5 + 12) % 12 = 9.
            const int age = (m_step - i + kRays) % kRays;
            // Alpha falls with age: 255 at age 0, and 255 - 11 * 200 / 12 = 255 - 183 = 72 at age
            // 11.
            p.setBrush(QColor(245, 180, 20, 255 - age * 200 / kRays));
            p.save();
            p.rotate(i * 360.0 / kRays);
            // With the painter at the centre, each ray spans y -33 to -20. It stays outside the
            // disc of radius 14 and inside the 36-pixel half size.
            p.drawRoundedRect(QRectF(-3, -33, 6, 13), 3, 3);
            p.restore();
        }
    }

private:
    static constexpr int kRays = 12;
    int m_step = 0;
};

} // namespace

CWaitDlg1::CWaitDlg1(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("WaitDlg1");
    setWindowTitle(QString::fromLatin1(CSonnwachtApp::AppName));
    CSonnwachtApp* app = CSonnwachtApp::instance();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    auto* animation = new WaitAnimation(this);
    layout->addWidget(animation, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    m_waiting = new QLabel(QString::fromUtf8("Warte auf Aktualisierung der PV-Daten..."), this);
    m_waiting->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_waiting);
    // Without an application, next stays empty and the label ends after the colon.
    std::string next;
    if (app)
        CSonnwachtView::FormatNextUpdateTime(app->NextUpdateTime, next);
    m_next = new QLabel(QString::fromUtf8("Nächste Aktualisierung: ") + QString::fromStdString(next), this);
    m_next->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_next);
    layout->addSpacing(12);
    m_shutdown = new QCheckBox(QString::fromUtf8("Rechner nach der Aktualisierung herunterfahren"), this);
    m_daily = new QCheckBox(QString::fromUtf8("Tägliche Aktualisierung"), this);
    layout->addWidget(m_shutdown);
    layout->addWidget(m_daily);
    layout->addSpacing(12);
    auto* cancel = new QPushButton(QString::fromUtf8("Abbrechen"), this);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addStretch();
    layout->addLayout(row);

    // Without an application, both boxes start unchecked and the daily box stays enabled.
    const bool shutdown = app && app->ShutdownAfterUpdate;
    m_shutdown->setChecked(shutdown);
    m_daily->setChecked(app && app->DailyUpdate);
    m_daily->setEnabled(!shutdown);
    connect(m_shutdown, &QCheckBox::clicked, this, [this](bool checked) { OnShutdownClicked(checked); });
    connect(m_daily, &QCheckBox::clicked, this, [this](bool checked) { OnDailyClicked(checked); });
    connect(cancel, &QPushButton::clicked, this, &CWaitDlg1::reject);
    // The view's timer closes the dialog with a posted WM_CLOSE.
    auto* messages = new platform::MessageMap(this);
    messages->on(platform::WM_CLOSE, [this](platform::WParam, platform::LParam) {
        reject();
        return platform::LResult(0);
    });
}

// The choice goes to the application at once, so it holds even when the dialog is then cancelled.
void CWaitDlg1::OnShutdownClicked(bool checked)
{
    if (CSonnwachtApp* app = CSonnwachtApp::instance())
        app->ShutdownAfterUpdate = checked;
    m_daily->setEnabled(!checked);
}

void CWaitDlg1::OnDailyClicked(bool checked)
{
    if (CSonnwachtApp* app = CSonnwachtApp::instance())
        app->DailyUpdate = checked;
}

void CWaitDlg1::reject()
{
    // "Abbrechen" and the close button: the daily timer stops.
    if (CSonnwachtApp* app = CSonnwachtApp::instance()) {
        // Only the dialog the application still registers stops the timer. After WaitDialog is
        // cleared, further rejects only close the dialog.
        if (app->WaitDialog == this) {
            if (app->View)
                app->View->KillDailyTimer();
            app->WaitDialog = nullptr;
        }
    }
    QDialog::reject();
}

void CWaitDlg1::closeEvent(QCloseEvent* event)
{
    // The timer's posted WM_CLOSE has cleared WaitDialog already: only a user's close stops it.
    reject();
    event->accept();
}
