#include "CLayoutorProgressWnd.h"

#include "platform/WindowStyle.h"

#include <QProgressBar>

CLayoutorProgressWnd::CLayoutorProgressWnd() : m_bar(new QProgressBar(this))
{
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(true);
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

void CLayoutorProgressWnd::SetPosition(int percent)
{
    m_bar->setValue(std::clamp(percent, 0, 100));
}

int CLayoutorProgressWnd::Position() const
{
    return m_bar->value();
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
