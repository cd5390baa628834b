#pragma once
// Layoutor's progress window: a progress bar (0 to 100) under a caption bar that carries the
// text of the long operation ("... - Bitte warten..."), owned by the host window and centred
// over its client area: 0.4 of its width, 0.08 of its height, at least 50 pixels high.
//
// Usage:
//   auto* progress = new CLayoutorProgressWnd;
//   if (!progress->Create(hostView)) { delete progress; ... }  // created hidden
//   progress->SetCaption("Lade User Interface - Bitte warten...");
//   progress->Place(); progress->show(); progress->SetPosition(40);
//   progress->destroyWindow();
// Any captioned overlay window can be placed the same way with PlaceProgressWindow.

#include "platform/OverlayWindow.h"
#include "platform/WindowHandle.h"

#include <QElapsedTimer>
#include <QRect>
#include <QTimer>

#include <string>

class QProgressBar;

class CLayoutorProgressWnd : public platform::OverlayWindow {
public:
    static constexpr int kMinimumHeight = 50;

    CLayoutorProgressWnd();

    // Creates the hidden window owned by host (the host view); false when host is no window.
    bool Create(platform::WindowHandle host);
    platform::WindowHandle Host() const { return m_host; }

    void SetCaption(const std::string& text);
    std::string Caption() const;
    // The bar is painted when its shown percentage changes, at most every 50 ms while a long
    // operation sets many positions (0 and 100 at once); a position set meanwhile is shown
    // when that time is up or the window is painted, whichever comes first.
    void SetPosition(int percent);
    int Position() const;
    // Places the window over its host and raises it.
    bool Place();
    // Shows the window at once with the caption and position 0, placed and painted.
    void ShowNow(const std::string& caption);

    // The window's outline for a host client area of that size, relative to the client area's
    // top-left corner: half width hw and half height hh (integer halves) give
    // hw - 0.4 hw .. hw + 0.4 hw and hh - 0.08 hh .. hh + 0.08 hh, truncated; a window lower
    // than 50 pixels is raised to 50 and keeps its top edge.
    static QRect ProgressRect(const QSize& clientSize);
    // Moves window to ProgressRect over host's client area (screen coordinates) and raises it;
    // false when either window does not exist.
    static bool PlaceProgressWindow(platform::OverlayWindow* window, platform::WindowHandle host);

    static constexpr int kRepaintIntervalMs = 50;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showPosition();

    platform::WindowHandle m_host;
    QProgressBar* m_bar;
    // The position last set; the bar may still show an earlier one for up to 50 ms.
    int m_position = 0;
    QElapsedTimer m_sinceShown;
    QTimer m_showLater;
};
