/*
 * A window with only a caption, filled entirely by a progress bar that shows no text; SetText puts
 * the text in the window title.
 */
#include "sonnwacht/shell/CProgressWindow.h"

#include <QProgressBar>

CProgressWindow::CProgressWindow() : m_bar(new QProgressBar(this))
{
    setWindowStyle(platform::WindowStyle(platform::WS_CAPTION, 0));
    // The range stays 0 to 100 until SetRange changes it.
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
}

void CProgressWindow::SetText(const QString& text)
{
    setWindowTitle(text);
    update();
}

void CProgressWindow::SetRange(int lower, int upper)
{
    m_bar->setRange(lower, upper);
}

void CProgressWindow::SetPos(int position)
{
    m_bar->setValue(position);
}

int CProgressWindow::Pos() const
{
    return m_bar->value();
}

void CProgressWindow::resizeEvent(QResizeEvent* event)
{
    platform::OverlayWindow::resizeEvent(event);
    // Refit on every resize, so the bar always covers the client area.
    m_bar->setGeometry(clientRect());
}
