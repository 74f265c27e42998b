#include "ArrowsPicture.h"

#include <QPainter>
#include <QPolygon>

namespace {

constexpr int kSize = 16;
const QColor kArrowGreen(0, 128, 0);

// A horizontal arrow on row Y: shaft from TailX to the head, head of 4 pixels ending at TipX.
void DrawArrow(QPainter& Painter, int Y, int TailX, int TipX) {
    const int Dir = TipX > TailX ? 1 : -1;
    const int HeadBase = TipX - 3 * Dir;
    Painter.drawLine(TailX, Y, HeadBase, Y);
    Painter.drawLine(TailX, Y + 1, HeadBase, Y + 1);
    Painter.drawPolygon(QPolygon(
        {QPoint(HeadBase, Y - 3), QPoint(TipX, Y), QPoint(TipX, Y + 1), QPoint(HeadBase, Y + 4)}));
}

} // namespace

QPixmap ArrowsPicture() {
    QPixmap Picture(kSize, kSize);
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    Painter.setPen(kArrowGreen);
    Painter.setBrush(kArrowGreen);
    DrawArrow(Painter, 3, 1, 14);
    DrawArrow(Painter, 11, 14, 1);
    return Picture;
}
