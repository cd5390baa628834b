/*
 * A widget that draws its own classic frame, caption and caption boxes, and answers window
 * messages delivered as WindowMessageEvent. create() makes it a child of the owner widget's
 * OverlayLayer. If the owner is another OverlayWindow, create() also records the window in the
 * owner's m_createdOwned list; otherwise it watches the owner's destroyed signal. destroyWindow()
 * destroys owned windows first, then runs onDestroy, releases the handle and defers deletion. The
 * m_destroyed flag makes destroyWindow run only once and makes later messages be swallowed.
 * Painting and mouse hit tests share the rectangles derived from m_style, and an empty rectangle
 * for an absent box makes its hit test fail.
 */
#include "platform/OverlayWindow.h"

#include "platform/OverlayLayer.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace platform {

namespace {

const QColor captionColour(10, 36, 106);
const QColor captionTextColour(Qt::white);
const QColor faceColour(212, 208, 200);
const QColor lightColour(Qt::white);
const QColor shadowColour(128, 128, 128);
const QColor darkColour(64, 64, 64);

// A 3-D edge of width lines, raised or sunken.
void drawEdge(QPainter& painter, QRect r, int width, bool raised)
{
    for (int i = 0; i < width; ++i) {
        // The first ring takes one pair of colours and every later ring the other pair. Raised
        // with width 2 gives light/dark outside and shadow/light inside; sunken swaps which ring
        // gets which pair.
        const QColor& topLeft = (raised == (i == 0)) ? lightColour : shadowColour;
        const QColor& bottomRight = (raised == (i == 0)) ? darkColour : lightColour;
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        // Each pass moves one pixel inward, so the rings nest inside one another.
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

OverlayWindow::OverlayWindow() : QWidget(nullptr)
{
    // The handle is taken at construction, so a window has one even if create() never succeeds;
    // the destructor and destroyWindow both release it.
    m_handle = WindowHandle::of(this);
    hide();
}

OverlayWindow::~OverlayWindow()
{
    // Deleted without destroyWindow (its layer or host went first): the handle dies here.
    m_destroyed = true;
    // With m_destroyed set and the owner's signal disconnected, destroyWindow cannot run on a
    // window that is already being torn down.
    QObject::disconnect(m_ownerGone);
    WindowHandle::release(this);
}

bool OverlayWindow::create(WindowHandle owner)
{
    // Creation succeeds at most once, and never after the window has been destroyed.
    if (m_created || m_destroyed)
        return false;
    QObject* ownerObject = owner.object();
    auto* ownerWidget = qobject_cast<QWidget*>(ownerObject);
    // An owner handle whose object is not a QWidget fails creation here.
    if (!ownerWidget)
        return false;
    OverlayLayer* layer = OverlayLayer::forWidget(ownerWidget);
    // From here on the window's geometry is relative to the layer; screenGeometry and
    // setScreenGeometry map through it.
    setParent(layer);
    hide(); // children of a visible parent would otherwise show with it
    m_owner = owner;
    m_created = true;
    if (auto* ownerWindow = dynamic_cast<OverlayWindow*>(ownerObject)) {
        // Entries for windows already deleted are pruned before adding, so the list does not keep
        // growing with every window ever created for this owner.
        std::erase_if(ownerWindow->m_createdOwned, [](const QPointer<OverlayWindow>& window) { return !window; });
        ownerWindow->m_createdOwned.emplace_back(this);
    }
    adoptOwner(ownerObject);
    return true;
}

void OverlayWindow::adoptOwner(QObject* ownerObject)
{
    if (dynamic_cast<OverlayWindow*>(ownerObject))
        return; // an overlay owner destroys its owned windows itself
    // The connection is stored so that both the destructor and destroyWindow can cut it.
    m_ownerGone = QObject::connect(ownerObject, &QObject::destroyed, this, [this] { destroyWindow(); });
}

std::vector<OverlayWindow*> OverlayWindow::ownedWindows() const
{
    std::vector<OverlayWindow*> owned;
    // The parent is the layer only after create(); before that no window is reported as owned.
    auto* layer = dynamic_cast<OverlayLayer*>(parentWidget());
    if (!layer || !m_created)
        return owned;
    // The windows of this layer whose owner this is: only windows created with it as owner
    // can be.
    for (const QPointer<OverlayWindow>& window : m_createdOwned) {
        // These checks skip windows that were moved to another layer, given another owner, or
        // destroyed but still awaiting deleteLater.
        if (window && window->parentWidget() == layer && window->m_owner == m_handle && !window->m_destroyed)
            owned.push_back(window);
    }
    // Creation order: handles grow with creation.
    std::sort(owned.begin(), owned.end(),
              [](const OverlayWindow* a, const OverlayWindow* b) { return a->m_handle < b->m_handle; });
    return owned;
}

void OverlayWindow::setWindowStyle(const WindowStyle& style)
{
    m_style = style;
    // The frame's margins become the contents margins, so laid-out children sit inside the client
    // area.
    setContentsMargins(m_style.frameMargins());
    update();
}

void OverlayWindow::modifyStyle(std::uint32_t remove, std::uint32_t add)
{
    // The change is made on a copy so that setWindowStyle applies the margins and the repaint for
    // the result.
    WindowStyle s = m_style;
    s.modify(remove, add);
    setWindowStyle(s);
}

void OverlayWindow::modifyStyleEx(std::uint32_t remove, std::uint32_t add)
{
    WindowStyle s = m_style;
    s.modifyEx(remove, add);
    setWindowStyle(s);
}

QRect OverlayWindow::clientRect() const
{
    // The result is widget-local. With left and right margins of 4 and a width of 100 it gives x 4
    // and width 92; a widget narrower than its margins gets 0, not a negative size.
    const QMargins m = m_style.frameMargins();
    return QRect(QPoint(m.left(), m.top()),
                 QSize(std::max(0, width() - m.left() - m.right()),
                       std::max(0, height() - m.top() - m.bottom())));
}

QRect OverlayWindow::screenGeometry() const
{
    // The rectangle covers the whole widget, frame included.
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

QRect OverlayWindow::screenClientRect() const
{
    const QRect client = clientRect();
    return QRect(mapToGlobal(client.topLeft()), client.size());
}

void OverlayWindow::setScreenGeometry(const QRect& screenRect)
{
    // A child's geometry is in its parent's coordinates, so the screen point is mapped into the
    // layer; a parentless widget takes screen coordinates directly.
    if (QWidget* layer = parentWidget())
        setGeometry(QRect(layer->mapFromGlobal(screenRect.topLeft()), screenRect.size()));
    else
        setGeometry(screenRect);
}

void OverlayWindow::bringToTop()
{
    QWidget* layer = parentWidget();
    // The layer is raised above its siblings first, then this window within the layer.
    if (layer)
        layer->raise();
    // Qt finds a widget it raises by walking its parent's children: a window already on top
    // of a layer of a thousand windows is left where it is without that walk.
    const bool onTop = layer && !layer->children().isEmpty() && layer->children().last() == this
                       && testAttribute(Qt::WA_WState_Created);
    if (!onTop)
        raise();
    // Owned windows are raised afterwards, recursively, in handle order, so each ends above its
    // owner and later ones above earlier ones.
    for (OverlayWindow* owned : ownedWindows())
        owned->bringToTop();
}

void OverlayWindow::destroyWindow()
{
    // The owner's destroyed signal, an owning window's destroyOwned and direct calls can all
    // arrive here, and only the first one acts.
    if (m_destroyed)
        return;
    m_destroyed = true;
    // Owned windows are destroyed before this window's onDestroy runs.
    destroyOwned();
    onDestroy();
    QObject::disconnect(m_ownerGone);
    WindowHandle::release(this);
    hide();
    // Hidden at once, but deleted later by the event loop, so callers still on the stack keep a
    // live object.
    deleteLater();
}

void OverlayWindow::destroyOwned()
{
    for (OverlayWindow* owned : ownedWindows())
        owned->destroyWindow();
}

std::optional<QRect> OverlayWindow::screenClientRectOf(WindowHandle window)
{
    QObject* object = window.object();
    // An overlay reports its client area, any other widget its whole area, and any other object
    // nothing.
    if (auto* overlay = dynamic_cast<OverlayWindow*>(object))
        return overlay->screenClientRect();
    if (auto* widget = qobject_cast<QWidget*>(object))
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    return std::nullopt;
}

OverlayWindow* OverlayWindow::fromHandle(WindowHandle window)
{
    return dynamic_cast<OverlayWindow*>(window.object());
}

bool OverlayWindow::windowMessage(WindowMessageEvent& message)
{
    const WindowMessage& m = message.message();
    switch (m.message) {
    case WM_CLOSE:
        onClose();
        return true;
    case WM_PAINT:
        // WM_PAINT only schedules a Qt repaint; the drawing itself happens in paintEvent.
        update();
        return true;
    case WM_TIMER:
        onTimer(static_cast<std::uintptr_t>(m.wParam));
        return true;
    case WM_NCACTIVATE:
        onActivationChanged(m.wParam != 0);
        return true;
    case WM_DESTROY:
        return true; // the destroy handler runs once, with the real destruction
    default:
        // Returning false lets event() hand the message to QWidget::event.
        return false;
    }
}

bool OverlayWindow::event(QEvent* event)
{
    if (event->type() == WindowMessageEvent::eventType()) {
        // Messages still queued after destroyWindow are consumed without being handled.
        if (m_destroyed)
            return true;
        return windowMessage(*static_cast<WindowMessageEvent*>(event)) || QWidget::event(event);
    }
    // Qt's own activation changes reach the same handler as WM_NCACTIVATE.
    if (event->type() == QEvent::ActivationChange && !m_destroyed)
        onActivationChanged(isActiveWindow());
    return QWidget::event(event);
}

QRect OverlayWindow::captionRect() const
{
    if (!m_style.hasCaption())
        return {};
    const int f = m_style.outerFrameWidth();
    // The caption lies inside the outer frame. With a frame of 2 and a width of 200 it is (2, 2,
    // 196, caption height).
    return QRect(f, f, std::max(0, width() - 2 * f), SystemMetrics::caption);
}

QRect OverlayWindow::closeBoxRect() const
{
    if (!m_style.hasSystemMenu())
        return {};
    const QRect caption = captionRect();
    // The close box is a square 4 pixels smaller than the caption height, 2 pixels down from the
    // caption top, with its right edge 2 pixels inside the caption's.
    const int side = SystemMetrics::caption - 4;
    return QRect(caption.right() - side - 1, caption.top() + 2, side, side);
}

QRect OverlayWindow::maximizeBoxRect() const
{
    if (!m_style.hasMaximizeBox())
        return {};
    const QRect close = closeBoxRect();
    // The maximize box has the close box's size and sits left of it with a 2-pixel gap.
    return close.translated(-close.width() - 2, 0);
}

// A frame for maximizing, two overlapping frames for restoring.
void OverlayWindow::paintMaximizeBox(QPainter& painter) const
{
    const QRect box = maximizeBoxRect();
    painter.fillRect(box, faceColour);
    drawEdge(painter, box, 1, true);
    const QRect symbol = box.adjusted(3, 3, -4, -4);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    if (!showsMaximized()) {
        painter.drawRect(symbol);
        // A second line below the top edge gives the frame a two-pixel title bar.
        painter.drawLine(symbol.topLeft() + QPoint(0, 1), symbol.topRight() + QPoint(0, 1));
        return;
    }
    // The back frame is offset up and to the right, and the front one down and to the left. The
    // front is filled with the face colour, so the back's lines behind it are hidden.
    const QRect back = symbol.adjusted(3, 0, 0, -3);
    const QRect front = symbol.adjusted(0, 3, -3, 0);
    painter.drawRect(back);
    painter.fillRect(front, faceColour);
    painter.drawRect(front);
    painter.drawLine(front.topLeft() + QPoint(0, 1), front.topRight() + QPoint(0, 1));
}

void OverlayWindow::paintFrame(QPainter& painter)
{
    const int outer = m_style.outerFrameWidth();
    const QRect r = rect();
    // An outer frame width of 1 draws a single dark line, and any larger width draws a two-ring
    // raised edge. A width of 0 draws nothing.
    if (outer == 1) {
        painter.setPen(darkColour);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (outer > 1) {
        painter.fillRect(r, faceColour);
        drawEdge(painter, r, 2, true);
    }
    if (m_style.hasCaption()) {
        const QRect caption = captionRect();
        painter.fillRect(caption, captionColour);
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(captionTextColour);
        // The title is clipped to leave room for one caption-height per box: one for the close
        // box, two with a maximize box.
        const int boxes = SystemMetrics::caption * (m_style.hasMaximizeBox() ? 2 : 1);
        painter.drawText(caption.adjusted(4, 0, -boxes, 0),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, windowTitle());
        if (m_style.hasSystemMenu()) {
            const QRect box = closeBoxRect();
            painter.fillRect(box, faceColour);
            drawEdge(painter, box, 1, true);
            const QRect cross = box.adjusted(3, 3, -3, -3);
            painter.setPen(QPen(Qt::black, 1.5));
            painter.drawLine(cross.topLeft(), cross.bottomRight());
            painter.drawLine(cross.topRight(), cross.bottomLeft());
        }
        if (m_style.hasMaximizeBox())
            paintMaximizeBox(painter);
    }
    const QRect client = clientRect();
    const int edge = m_style.clientEdgeWidth();
    // The sunken client edge is drawn just outside the client rectangle.
    if (edge > 0)
        drawEdge(painter, client.adjusted(-edge, -edge, edge, edge), edge, false);
    // The client area is filled last, so it covers the face fill painted over the whole widget.
    painter.fillRect(client, palette().window());
}

void OverlayWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter);
}

void OverlayWindow::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && closeBoxRect().contains(pos)) {
        // Posting WM_CLOSE sends the close through windowMessage like any other close request.
        postMessage(m_handle, WM_CLOSE);
        return;
    }
    if (event->button() == Qt::LeftButton && maximizeBoxRect().contains(pos)) {
        onMaximizeBox();
        // The repaint lets the maximize box show its new symbol.
        update();
        return;
    }
    if (event->button() == Qt::LeftButton && captionRect().contains(pos)) {
        // Moves keep this offset between cursor and window. A window at (100,50) pressed at
        // (130,60) gets the offset (30,10); a move to (200,90) then places it at (170,80).
        m_dragOffset = event->globalPosition().toPoint() - screenGeometry().topLeft();
        return;
    }
    QWidget::mousePressEvent(event);
}

void OverlayWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragOffset) {
        setScreenGeometry(QRect(event->globalPosition().toPoint() - *m_dragOffset, size()));
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void OverlayWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Any button release ends a drag.
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

} // namespace platform
