/*
 * A timer advances a picture index every 120 ms and repaints. paintEvent draws eight rays around a
 * disc: while the timer runs, the current ray and the one before it are lit, as is the disc. When
 * stopped, all of it is drawn grey.
 */
#include "DownloadAnimation.h"

#include <QPainter>
#include <QtMath>

DownloadAnimation::DownloadAnimation(QSize size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size);
    m_timer.setInterval(120);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Wraps after the last picture: from 7 the index goes back to 0.
        m_picture = (m_picture + 1) % kPictures;
        update();
    });
}

void DownloadAnimation::play()
{
    // A running QTimer would restart on start() and delay its next step, so a second play() leaves
    // it running as it is.
    if (!m_timer.isActive())
        m_timer.start();
}

void DownloadAnimation::stop()
{
    m_timer.stop();
    m_picture = 0;
    update();
}

void DownloadAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The disc's radius is 22% of the shorter side; rays run from 1.4 times that radius out to 46%
    // of the side.
    const qreal core = side * 0.22;
    const QColor lit(240, 170, 20);
    const QColor dim(150, 150, 150);
    for (int i = 0; i < kPictures; ++i) {
        const qreal angle = 2 * M_PI * i / kPictures;
        const QPointF dir(qCos(angle), qSin(angle));
        // Two neighbouring rays are lit: at picture 0 these are rays 0 and 7, since (0 + 8 - 1) %
        // 8 is 7.
        const bool on = isPlaying() ? (i == m_picture || i == (m_picture + kPictures - 1) % kPictures) : false;
        painter.setPen(QPen(on ? lit : dim, qMax(1.0, side * 0.07), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + dir * (core * 1.4), centre + dir * (side * 0.46));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(isPlaying() ? lit : dim);
    painter.drawEllipse(centre, core, core);
}
