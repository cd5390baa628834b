#pragma once
// A window on the overlay layer: what the element libraries expect of an owned popup window.
//   - owner: another OverlayWindow or any host widget; the window lives on the layer over the
//     owner's top-level window and is kept above its owner in the z-order;
//   - placement in "screen" coordinates (converted to the layer's coordinates);
//   - style bits (WindowStyle) with caption, system-menu close box and frame drawn by the window;
//   - destroy order: destroyWindow() destroys the owned windows first (in creation order), then
//     runs onDestroy() (the WM_DESTROY handler), then the handle dies and the widget is released
//     (deleteLater). The death of a host owner destroys its owned windows the same way;
//   - created hidden: nothing shows it until the caller does;
//   - messages: windowMessage() is the window's message map; WM_CLOSE runs onClose() (default:
//     destroyWindow), WM_PAINT repaints, WM_TIMER runs onTimer(id).
//
// Usage:
//   class MyWindow : public platform::OverlayWindow { ... };
//   auto* w = new MyWindow;                 // no parent; the layer adopts it in create()
//   if (!w->create(ownerHandle)) { delete w; ... }   // false: owner dead or not a widget
//   w->setScreenGeometry(QRect(400, 350, 300, 300));
//   w->bringToTop(); w->show();
//   w->destroyWindow();                     // do not delete an OverlayWindow directly

#include "platform/WindowHandle.h"
#include "platform/WindowMessage.h"
#include "platform/WindowStyle.h"

#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

class OverlayLayer;

class OverlayWindow : public QWidget {
public:
    OverlayWindow();
    ~OverlayWindow() override;

    // Places the window on the layer over owner's top-level window, hidden; false when the
    // owner does not exist (any more), is no widget, or the window was created already.
    bool create(WindowHandle owner);
    bool isCreated() const { return m_created; }
    bool isDestroyed() const { return m_destroyed; }

    WindowHandle handle() const { return m_handle; }
    WindowHandle owner() const { return m_owner; }
    // The owned windows that still exist, in creation order.
    std::vector<OverlayWindow*> ownedWindows() const;

    const WindowStyle& windowStyle() const { return m_style; }
    void setWindowStyle(const WindowStyle& style);
    void modifyStyle(std::uint32_t remove, std::uint32_t add);
    void modifyStyleEx(std::uint32_t remove, std::uint32_t add);

    // The client area in widget coordinates (inside caption and frame).
    QRect clientRect() const;
    // The caption's boxes in widget coordinates; empty when the style has none.
    QRect closeBoxRect() const;
    QRect maximizeBoxRect() const;
    QRect screenGeometry() const;
    QRect screenClientRect() const;
    // Moves and sizes the window's outline to a rectangle in screen coordinates.
    void setScreenGeometry(const QRect& screenRect);
    // Raises the window (and the layer), then keeps its owned windows above it.
    void bringToTop();

    void destroyWindow();

    // The client area of any window in screen coordinates (an overlay window's inside its frame,
    // a host widget's whole rectangle); nullopt for a dead handle or a non-widget.
    static std::optional<QRect> screenClientRectOf(WindowHandle window);
    static OverlayWindow* fromHandle(WindowHandle window);

protected:
    // The window's message map; returns whether the message was handled.
    virtual bool windowMessage(WindowMessageEvent& message);
    // WM_DESTROY: the owned windows are gone already, the handle is still alive.
    virtual void onDestroy() {}
    // WM_CLOSE (the caption's close box posts it); the default destroys the window.
    virtual void onClose() { destroyWindow(); }
    // A click on the caption's maximize box (WS_MAXIMIZEBOX); nothing by default.
    virtual void onMaximizeBox() {}
    // Whether the maximize box shows the restore symbol.
    virtual bool showsMaximized() const { return false; }
    virtual void onTimer(std::uintptr_t id) {}
    // The activation of the window's top-level changed (WM_NCACTIVATE).
    virtual void onActivationChanged(bool active) {}
    // Paints the frame and caption; subclasses that paint call it first.
    void paintFrame(QPainter& painter);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect captionRect() const;
    void paintMaximizeBox(QPainter& painter) const;
    void adoptOwner(QObject* ownerObject);
    void destroyOwned();

    WindowHandle m_handle;
    WindowHandle m_owner;
    WindowStyle m_style;
    bool m_created = false;
    bool m_destroyed = false;
    std::optional<QPoint> m_dragOffset;
    QMetaObject::Connection m_ownerGone;
    // The windows created with this one as their owner, so that finding them needs no walk
    // over every window of the layer (a display has more than a thousand).
    std::vector<QPointer<OverlayWindow>> m_createdOwned;
};

} // namespace platform
