/*
 * Draws the panel's pictures onto transparent square pixmaps with antialiasing; every position and
 * pen width is a fraction of size, so each picture scales with the size asked for.
 */
#include "platform/Logo.h"

#include <QPainter>

namespace routelet::platform {

QPixmap routeletLogo(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(20, 40, 70));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.15, size * 0.15);
    const int n = 4;
    // The grid splits the side into n + 1 steps: at size 64, step is 12.8, so lines stand at 12.8
    // to 51.2 and run from 7.68 to 56.32.
    const double step = size / double(n + 1);
    p.setPen(QPen(QColor(120, 160, 200), size / 32.0 + 0.5));
    for (int i = 1; i <= n; ++i) {
        p.drawLine(QPointF(step * i, step * 0.6), QPointF(step * i, size - step * 0.6));
        p.drawLine(QPointF(step * 0.6, step * i), QPointF(size - step * 0.6, step * i));
    }
    p.setBrush(QColor(255, 60, 40));
    p.setPen(Qt::NoPen);
    const double r = step * 0.28;
    // Dots sit on the grid's crossings along the rising diagonal, from (step, 4 step) at the
    // bottom left to (4 step, step) at the top right.
    for (int i = 1; i <= n; ++i) p.drawEllipse(QPointF(step * i, step * (n + 1 - i)), r, r);
    return pm;
}

QPixmap takeButtonPicture(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 30, 20));
    p.setPen(QPen(QColor(90, 10, 10), size / 16.0));
    p.drawEllipse(QRectF(size * 0.08, size * 0.08, size * 0.84, size * 0.84));
    p.setBrush(QColor(255, 120, 100));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(size * 0.3, size * 0.22, size * 0.3, size * 0.2));
    return pm;
}

}  // namespace routelet::platform
