/*
 * Gives each top-level widget one transparent child layer, kept on top and sized to the window,
 * that hosts OverlayWindow children; its mask covers only shown windows, so mouse input elsewhere
 * reaches the host's widgets. Event filters on the top level and on each child widget feed moves,
 * resizes, shows and hides into windowChanged, which grows the mask at once and defers shrinking
 * to one queued recomputation. Destroying the layer destroys its windows first.
 */
#include "platform/OverlayLayer.h"

#include "platform/OverlayWindow.h"

#include <QChildEvent>
#include <QEvent>
#include <QRegion>

namespace platform {

namespace {
constexpr const char* layerName = "_sw_overlay_layer";
}

// Reuses a layer already among the top level's children, so widgets of one window share one layer;
// a null widget gives null.
OverlayLayer* OverlayLayer::forWidget(QWidget* widget)
{
    if (!widget)
        return nullptr;
    QWidget* topLevel = widget->window();
    for (QObject* child : topLevel->children()) {
        if (auto* existing = dynamic_cast<OverlayLayer*>(child))
            return existing;
    }
    return new OverlayLayer(topLevel);
}

OverlayLayer::OverlayLayer(QWidget* topLevel) : QWidget(topLevel), m_topLevel(topLevel)
{
    setObjectName(layerName);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setGeometry(topLevel->rect());
    topLevel->installEventFilter(this);
    // Computed before showing, so an empty layer starts out transparent to the mouse.
    updateMask();
    raise();
    show();
}

OverlayLayer::~OverlayLayer()
{
    destroyAllWindows();
}

void OverlayLayer::destroyAllWindows()
{
    // Roots first: each takes its owned windows down before its own destroy handler runs.
    for (OverlayWindow* window : windows()) {
        if (!window->isDestroyed() && !OverlayWindow::fromHandle(window->owner()))
            window->destroyWindow();
    }
    // The second pass takes down whatever is still alive, whether skipped above or left by its
    // owner.
    for (OverlayWindow* window : windows()) {
        if (!window->isDestroyed())
            window->destroyWindow();
    }
}

QRect OverlayLayer::fromScreen(const QRect& screenRect) const
{
    // Only the origin is mapped; the size carries over unchanged.
    return QRect(mapFromGlobal(screenRect.topLeft()), screenRect.size());
}

QList<OverlayWindow*> OverlayLayer::windows() const
{
    QList<OverlayWindow*> result;
    for (QObject* child : children()) {
        if (auto* window = dynamic_cast<OverlayWindow*>(child))
            result.append(window);
    }
    return result;
}

void OverlayLayer::updateMask()
{
    m_maskPending = false;
    QRegion region;
    for (OverlayWindow* window : windows()) {
        if (!window->isHidden())
            region += window->geometry();
    }
    applyMask(region);
}

void OverlayLayer::applyMask(const QRegion& region)
{
    m_mask = region;
    // Where no window lies, mouse input goes to the host's widgets underneath.
    if (region.isEmpty()) {
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        clearMask();
    } else {
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        setMask(region);
    }
}

// Walking every window of the layer on each change made opening a display of a thousand
// windows quadratic: the area only grows here, and is recomputed once per event-loop turn.
void OverlayLayer::windowChanged(QWidget* child, bool mayShrink)
{
    if (child && !child->isHidden() && dynamic_cast<OverlayWindow*>(child)) {
        const QRegion grown = m_mask.united(child->geometry());
        if (grown != m_mask)
            applyMask(grown);
    }
    // Showing only adds area, so it queues nothing; the pending flag keeps at most one queued
    // call, and updateMask clears it so a later change can queue again.
    if (!mayShrink || m_maskPending)
        return;
    m_maskPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Skipped when updateMask already ran since the call was queued.
            if (m_maskPending)
                updateMask();
        },
        Qt::QueuedConnection);
}

void OverlayLayer::childEvent(QChildEvent* event)
{
    // Each widget child is watched from the moment it is added, before it is known to be an
    // OverlayWindow.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    if (event->removed())
        windowChanged(nullptr, true);
    QWidget::childEvent(event);
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_topLevel) {
        if (event->type() == QEvent::Resize)
            setGeometry(m_topLevel->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise(); // host widgets added later stay below the layer
        return false;
    }
    if (watched->parent() != this)
        return false;
    auto* child = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // A hidden window's place matters only once it shows.
        if (!child->isHidden())
            windowChanged(child, true);
        break;
    case QEvent::Show:
    case QEvent::ShowToParent:
        windowChanged(child, false);
        break;
    case QEvent::Hide:
    case QEvent::HideToParent:
        windowChanged(nullptr, true);
        break;
    default:
        break;
    }
    return false;
}

} // namespace platform
