/*
 * Implements the progress overlay. A QProgressBar fills the client area, and the caption is kept
 * as the window title. SetPosition stores the wanted value in m_position and either shows it at
 * once or arms the single-shot m_showLater timer, so the bar repaints at most every
 * kRepaintIntervalMs. showPosition pushes m_position into the bar and restarts m_sinceShown, and
 * paintEvent catches up a value still pending before the window paints. Place and
 * PlaceProgressWindow centre the window over the host's client area with ProgressRect.
 */
#include "CLayoutorProgressWnd.h"

#include "platform/WindowStyle.h"

#include <QProgressBar>

#include <algorithm>

CLayoutorProgressWnd::CLayoutorProgressWnd() : m_bar(new QProgressBar(this))
{
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(true);
    m_showLater.setSingleShot(true);
    // On timeout the timer shows whatever position is latest by then, not the one that was set
    // when it was armed.
    QObject::connect(&m_showLater, &QTimer::timeout, this, [this] { showPosition(); });
}

bool CLayoutorProgressWnd::Create(platform::WindowHandle host)
{
    if (!create(host))
        return false;
    m_host = host;
    setWindowStyle(platform::WindowStyle(platform::WS_CAPTION, 0));
    return true;
}

void CLayoutorProgressWnd::SetCaption(const std::string& text)
{
    setWindowTitle(QString::fromStdString(text));
    update();
}

std::string CLayoutorProgressWnd::Caption() const
{
    return windowTitle().toStdString();
}

// Each new value the bar shows is painted at once (QProgressBar repaints synchronously);
// opening a project sets hundreds of positions within a second.
void CLayoutorProgressWnd::SetPosition(int percent)
{
    m_position = std::clamp(percent, 0, 100);
    // When the bar already shows the new value, a pending delayed show is cancelled. For example,
    // 40 then 41 then 40 again within 50 ms leaves 40 shown and no timer running.
    if (m_position == m_bar->value()) {
        m_showLater.stop();
        return;
    }
    // Due when nothing has been shown yet (the elapsed timer is still invalid) or when at least 50
    // ms have passed since the last show.
    const bool due = !m_sinceShown.isValid() || m_sinceShown.elapsed() >= kRepaintIntervalMs;
    if (due || m_position == 0 || m_position == 100 || !isVisible()) {
        showPosition();
    } else if (!m_showLater.isActive()) {
        // Armed only for the rest of the interval: a value set 20 ms after the last show appears
        // 30 ms later, unless another show comes first.
        m_showLater.start(static_cast<int>(kRepaintIntervalMs - m_sinceShown.elapsed()));
    }
}

void CLayoutorProgressWnd::showPosition()
{
    m_showLater.stop();
    m_bar->setValue(m_position);
    m_sinceShown.restart();
}

int CLayoutorProgressWnd::Position() const
{
    return m_position;
}

// A picture taken of the window shows the position last set: the bar takes it without
// painting itself in between, as it is painted right after this window.
void CLayoutorProgressWnd::paintEvent(QPaintEvent* event)
{
    // Updates are off while the value is taken over, so the bar does not paint itself separately
    // before the window's own paint.
    if (m_bar->value() != m_position) {
        m_bar->setUpdatesEnabled(false);
        showPosition();
        m_bar->setUpdatesEnabled(true);
    }
    platform::OverlayWindow::paintEvent(event);
}

bool CLayoutorProgressWnd::Place()
{
    return PlaceProgressWindow(this, m_host);
}

void CLayoutorProgressWnd::ShowNow(const std::string& caption)
{
    Place();
    m_bar->setRange(0, 100);
    SetPosition(0);
    SetCaption(caption);
    show();
    repaint();
}

QRect CLayoutorProgressWnd::ProgressRect(const QSize& clientSize)
{
    const int hw = clientSize.width() / 2;
    const int hh = clientSize.height() / 2;
    // Example: a client area of 800 by 600 gives hw 400 and hh 300, so left 240, right 560, top
    // 276 and bottom 324. The 48-pixel height is below 50, so bottom becomes 326.
    const int left = static_cast<int>(hw - 0.4 * hw);
    const int right = static_cast<int>(hw + 0.4 * hw);
    const int top = static_cast<int>(hh - 0.08 * hh);
    int bottom = static_cast<int>(hh + 0.08 * hh);
    if (bottom - top < kMinimumHeight)
        bottom = top + kMinimumHeight;
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

bool CLayoutorProgressWnd::PlaceProgressWindow(platform::OverlayWindow* window, platform::WindowHandle host)
{
    // The host's client rectangle in screen coordinates; the translate below moves the relative
    // outline onto it.
    const std::optional<QRect> client = platform::OverlayWindow::screenClientRectOf(host);
    if (!window || !client)
        return false;
    window->setScreenGeometry(ProgressRect(client->size()).translated(client->topLeft()));
    window->bringToTop();
    return true;
}

void CLayoutorProgressWnd::resizeEvent(QResizeEvent* event)
{
    platform::OverlayWindow::resizeEvent(event);
    m_bar->setGeometry(clientRect());
}
