/*
 * Paints one of two schematic pictures centred in the widget: an eight-station turret, or a tool
 * post with its tool. Each Show method stores its values, selects the picture and requests a
 * repaint; paintEvent draws the shared frame and axis line, then branches on the stored choice.
 * Until one of them is called, the turret appears with its first station marked.
 */
#include "dialogs/setup/CTurretPreview.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

CTurretPreview::CTurretPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName("1371");
}

void CTurretPreview::ShowTurret(int station)
{
    turret_ = true;
    station_ = station;
    update();
}

void CTurretPreview::ShowToolPost(const ToolPostLook& look)
{
    turret_ = false;
    post_ = look;
    update();
}

void CTurretPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(0x90, 0xa4, 0xae), 1));
    p.setBrush(Qt::white);
    p.drawRect(area);
    const QPointF centre = area.center();
    const double r = std::min(area.width(), area.height()) * 0.36;
    const QColor steel(0x78, 0x90, 0x9c), dark(0x26, 0x32, 0x38), mark(0x43, 0xa0, 0x47);
    // The spindle's axis along the bottom, for orientation.
    p.setPen(QPen(QColor(0xb0, 0xbe, 0xc5), 1, Qt::DashLine));
    p.drawLine(QPointF(area.left() + 4, area.bottom() - 8), QPointF(area.right() - 4, area.bottom() - 8));
    if (turret_) {
        // An octagon with a numbered pocket per station, station 1 pointing down towards the work.
        QPolygonF body;
        // The corners sit half a step off the pockets, at 22.5, 67.5 degrees and so on, so each
        // pocket faces a flat side.
        for (int i = 0; i < 8; ++i) {
            const double a = (i * 45.0 + 22.5) * M_PI / 180.0;
            body << centre + QPointF(r * std::sin(a), r * std::cos(a));
        }
        p.setPen(QPen(dark, 1.2));
        p.setBrush(QColor(0xec, 0xef, 0xf1));
        p.drawPolygon(body);
        QFont font = p.font();
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        for (int s = 0; s < 8; ++s) {
            // Screen y grows downwards, so sine for x and cosine for y put angle 0 at the bottom
            // and count anticlockwise: s = 2 gives 90 degrees, the right-hand side, labelled 3.
            const double a = s * 45.0 * M_PI / 180.0;
            const QPointF pocket = centre + QPointF(r * 0.68 * std::sin(a), r * 0.68 * std::cos(a));
            p.setPen(QPen(dark, 1));
            // station_ counts from 0 while the labels count from 1; a value outside 0 to 7 marks
            // no pocket.
            p.setBrush(s == station_ ? mark : steel);
            p.drawEllipse(pocket, 8, 8);
            p.setPen(Qt::white);
            p.drawText(QRectF(pocket.x() - 8, pocket.y() - 8, 16, 16), Qt::AlignCenter, QString::number(s + 1));
        }
        p.setPen(QPen(dark, 1));
        p.setBrush(steel);
        p.drawEllipse(centre, r * 0.18, r * 0.18);
        return;
    }
    // The tool post: a block left or right of the middle, turned by its angle, the tool sticking out of it.
    p.translate(centre + QPointF(post_.rightSide ? r * 0.45 : -r * 0.45, 0));
    // The origin has just been moved to the post's centre, so the post turns about itself.
    // QPainter turns clockwise for positive angles, hence the minus: a positive angle turns the
    // post anticlockwise.
    p.rotate(-post_.angle);
    const double side = r * 0.8;
    p.setPen(QPen(dark, 1.2));
    p.setBrush(QColor(0xec, 0xef, 0xf1));
    p.drawRect(QRectF(-side / 2, -side / 2, side, side));
    // The tool is measured from the post's centre, whose half side is 0.4 r, so a reach of 0.95 r
    // leaves 0.55 r sticking out.
    const double reach = r * 0.95, width = side * 0.22;
    const double offset = post_.secondPosition ? side * 0.22 : -side * 0.22;
    p.setBrush(steel);
    QRectF tool;
    // A horizontal tool points towards the middle, left from a right-hand post and right from a
    // left-hand one; toolDown has no effect on it.
    if (post_.horizontal)
        tool = post_.rightSide ? QRectF(-reach, offset - width / 2, reach, width) : QRectF(0, offset - width / 2, reach, width);
    else
        tool = post_.toolDown ? QRectF(offset - width / 2, 0, width, reach) : QRectF(offset - width / 2, -reach, width, reach);
    p.drawRect(tool);
}
