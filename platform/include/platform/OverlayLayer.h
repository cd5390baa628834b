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
#include <QRegion>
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
    // Recomputes where the layer takes mouse input: the visible windows' areas. The layer
    // calls it itself once per event-loop turn after windows were hidden, moved or removed; a
    // window shown, moved or resized is added to the area at once.
    void updateMask();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    explicit OverlayLayer(QWidget* topLevel);
    ~OverlayLayer() override;
    void destroyAllWindows();
    void applyMask(const QRegion& region);
    // A child window changed: a visible one's area is taken in now (painting and input must
    // reach it), and the whole area is recomputed once on the next event-loop turn.
    void windowChanged(QWidget* child, bool mayShrink);

    QWidget* m_topLevel;
    QRegion m_mask;
    bool m_maskPending = false;
};

} // namespace platform
