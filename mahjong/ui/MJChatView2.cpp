/*
 * Paints only the part that needs repainting, in plain white.
 */
#include "mahjong/ui/MJChatView2.h"

#include <QPaintEvent>
#include <QPainter>

void CMJChatView2::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
}
