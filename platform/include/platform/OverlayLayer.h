#pragma once
// The layer that carries the element windows: one transparent child widget over each host
// top-level window, always raised above the host's own widgets. It lets mouse input through
// wherever no visible window of the layer lies. OverlayWindow creates and uses it; other code
// rarely needs it directly.
//
// Usage:
//   platform::OverlayLayer* layer = platform::OverlayLayer::forWidget(hostView); // made on demand
//   QPoint p = layer->fromScreen(screenPoint);     // screen -> layer coordinates

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace platform {

class OverlayWindow;

class OverlayLayer : public QWidget {
public:
    // The layer over the top-level window of widget (made on first use); nullptr for nullptr.
    static OverlayLayer* forWidget(QWidget* widget);

    QPoint fromScreen(const QPoint& screenPoint) const { return mapFromGlobal(screenPoint); }
    QRect fromScreen(const QRect& screenRect) const;
    // The windows of the layer, bottom to top.
    QList<OverlayWindow*> windows() const;
    // Recomputes where the layer takes mouse input: the visible windows' areas.
    void updateMask();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    explicit OverlayLayer(QWidget* topLevel);
    ~OverlayLayer() override;
    void destroyAllWindows();

    QWidget* m_topLevel;
    bool m_maskPending = false;
};

} // namespace platform
