/*
 * Draws a small machine from filled rectangles, for a 160 by 120 picture and for an icon in two
 * sizes. Both functions share DrawMill, which places the parts as fractions of the rectangle it is
 * given. They use QPixmap, so the Qt GUI application object must exist first.
 */
#include "config/TunedeckPictures.h"

#include <QPainter>

namespace {

// A small bench mill: base, column, head with its spindle, table with a workpiece.
void DrawMill(QPainter& p, const QRectF& r)
{
    // For the rectangle (10, 5, 140, 110) the base starts at x = 10 + 0.15 × 140 = 31 and is 98
    // wide.
    const auto at = [&](double x, double y, double w, double h) {
        return QRectF(r.x() + x * r.width(), r.y() + y * r.height(), w * r.width(), h * r.height());
    };
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(90, 110, 140));
    p.drawRect(at(0.15, 0.85, 0.70, 0.10));  // base
    p.drawRect(at(0.62, 0.15, 0.14, 0.70));  // column
    p.setBrush(QColor(120, 140, 170));
    // Drawn after the column so that it covers the part where they overlap.
    p.drawRect(at(0.30, 0.15, 0.40, 0.18));  // head
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(at(0.42, 0.33, 0.05, 0.22));  // spindle and tool
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(at(0.20, 0.70, 0.50, 0.06));  // table
    p.setBrush(QColor(210, 170, 90));
    p.drawRect(at(0.34, 0.60, 0.22, 0.10));  // workpiece
}

}  // namespace

QPixmap WelcomePicture()
{
    QPixmap picture(160, 120);
    picture.fill(QColor(235, 240, 245));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawMill(painter, QRectF(10, 5, 140, 110));
    return picture;
}

QIcon TunedeckIcon()
{
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        DrawMill(painter, QRectF(0, 0, size, size));
        // Painting has to end before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
