/*
 * Paints the figure at a fixed 32 x 32 and scales the result, so the coordinates below hold for
 * that size only.
 */
#include "client/DefaultPortrait.h"

#include <QPainter>

QPixmap MakeDefaultPortrait(int size) {
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0, 128, 128));
    {
        QPainter p(&pixmap);
        p.setBrush(QColor(240, 220, 180));
        p.drawEllipse(9, 4, 14, 14);
        p.drawRoundedRect(5, 19, 22, 12, 5, 5);
    }
    return size == 32 ? pixmap : pixmap.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
