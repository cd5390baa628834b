/*
 * Builds the toolbar icons for command ids by painting small pictures onto a transparent 16 x 15
 * pixmap. The about command gets the program icon at 16 pixels instead. forCommand handles that
 * case and passes every other id to draw, which starts from blank and paints rectangles, polygons
 * and page sheets for each known command. An unknown id reaches the default case and yields the
 * untouched transparent pixmap, so the icon is empty rather than absent.
 */
#include "sonnwacht/shell/ToolBarIcons.h"

#include "sonnwacht/shell/CommandIds.h"
#include "sonnwacht/shell/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace cmd;

namespace {

QPixmap blank()
{
    // 16 wide and 15 high; the transparent fill lets the toolbar show through every pixel left
    // unpainted.
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A white page whose top right corner is cut off diagonally by 3 pixels, outlined with a 1-pixel
// black pen; the pen and brush stay set after the call.
void drawSheet(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

QPixmap draw(int commandId)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    // Antialiasing stays off for the box shapes; the half-pixel coordinates below put the 1-pixel
    // outlines on pixel centres so they stay sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (commandId) {
    case ID_FILE_NEW:
        drawSheet(p, QRectF(3.5, 1.5, 9, 12));
        break;
    case ID_FILE_OPEN:
        p.setPen(Qt::black);
        p.setBrush(QColor(255, 220, 90));
        p.drawRect(QRectF(1.5, 4.5, 12, 8));
        p.setBrush(QColor(230, 180, 40));
        // The darker front flap is drawn after the back, so it lies over the back's lower part.
        p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 12.5), QPointF(1.5, 12.5)}));
        break;
    case ID_FILE_SAVE:
        p.setPen(Qt::black);
        p.setBrush(QColor(60, 80, 150));
        p.drawRect(QRectF(1.5, 1.5, 12, 12));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 8, 5));
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(QRectF(4.5, 9.5, 6, 4));
        break;
    case ID_EDIT_CUT:
        // Only the scissors turn antialiasing on, for the slanted blades and round handles.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.2));
        p.drawLine(QPointF(5, 1), QPointF(10, 9));
        p.drawLine(QPointF(11, 1), QPointF(6, 9));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(5, 11), 2.5, 2.5);
        p.drawEllipse(QPointF(11, 11), 2.5, 2.5);
        break;
    case ID_EDIT_COPY:
        drawSheet(p, QRectF(1.5, 1.5, 8, 9));
        // The second sheet is drawn last, so it lies in front of the first where they overlap.
        drawSheet(p, QRectF(6.5, 4.5, 8, 9));
        break;
    case ID_EDIT_PASTE:
        p.setPen(Qt::black);
        p.setBrush(QColor(170, 120, 60));
        p.drawRect(QRectF(1.5, 2.5, 10, 11));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 1.5, 4, 2));
        drawSheet(p, QRectF(7.5, 5.5, 7, 9));
        break;
    case ID_FILE_PRINT:
        p.setPen(Qt::black);
        // The paper is drawn before the printer body, which starts at its lower edge and covers it
        // there.
        drawSheet(p, QRectF(4.5, 0.5, 7, 6));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    default:
        break;
    }
    return pixmap;
}

} // namespace

QIcon ToolBarIcons::forCommand(int commandId, const QStyle*)
{
    // The about icon is the program's own icon, not painted here.
    if (commandId == ID_APP_ABOUT)
        return QIcon(ProgramIcon::pixmap(16));
    return QIcon(draw(commandId));
}
