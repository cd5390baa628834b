/*
 * Paints the program icon on a transparent square pixmap, scaled to the given size. A blue module
 * with a three-by-two grid sits in the lower right. An orange-rayed yellow sun sits in the upper
 * left, and its lower rays are drawn over the module's corner. icon bundles the pixmaps at 16, 32,
 * 48 and 64 pixels.
 */
#include "sonnwacht/shell/ProgramIcon.h"

#include <QPainter>
#include <QtMath>

QPixmap ProgramIcon::pixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // The module: a blue panel with a grid, lower right.
    const QRectF module(s * 0.30, s * 0.52, s * 0.66, s * 0.42);
    // Pen widths scale with the size but never drop below 1 px. At 16 px, s / 32 = 0.5 becomes 1.
    painter.setPen(QPen(QColor(20, 40, 90), qMax(1.0, s / 32)));
    painter.setBrush(QColor(40, 80, 170));
    painter.drawRect(module);
    painter.setPen(QPen(QColor(170, 190, 230), qMax(1.0, s / 48)));
    for (int i = 1; i < 3; ++i)
        painter.drawLine(QPointF(module.left() + module.width() * i / 3, module.top()),
                         QPointF(module.left() + module.width() * i / 3, module.bottom()));
    painter.drawLine(QPointF(module.left(), module.center().y()), QPointF(module.right(), module.center().y()));
    // The sun with its rays, upper left.
    const QPointF centre(s * 0.34, s * 0.34);
    painter.setPen(QPen(QColor(230, 140, 0), qMax(1.0, s / 16), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        // Eight rays, one every 45 degrees, each running from 0.2 s to 0.3 s from the centre,
        // outside the 0.15 s disc drawn after them.
        const double a = i * M_PI / 4;
        painter.drawLine(centre + QPointF(qCos(a), qSin(a)) * s * 0.2, centre + QPointF(qCos(a), qSin(a)) * s * 0.3);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 200, 0));
    painter.drawEllipse(centre, s * 0.15, s * 0.15);
    return pixmap;
}

QIcon ProgramIcon::icon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(pixmap(size));
    return icon;
}
