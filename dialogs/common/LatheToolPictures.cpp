/*
 * Draws a lathe tool as its library outline on a station plate, or as an empty station when there
 * is no usable outline. The outline is read afresh from the lathe tool library for each picture,
 * scaled to the requested size and labelled with the tool's number. Errors from the library end
 * here: they become an empty outline or a name made of the number alone.
 */
#include "dialogs/common/LatheToolPictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <vector>

#include "lathe/CTToolLibrary.h"
#include "lathe/LatheTools.h"
#include "lathe/ToolLibraryError.h"

namespace {

// The outline of a defined tool (inches); empty for none.
std::vector<ToolPoint> Outline(int tool)
{
    std::vector<ToolPoint> points;
    CTToolLibrary* library = GetLatheToolLibrary();
    if (!library || tool <= 0 || !IsLatheToolDefined(tool)) return points;
    try {
        library->GetTool(tool).GetShapeData(points);
    } catch (const ToolLibraryError&) {
        // Drops points that may have been added before the error, so that no partial outline is
        // drawn.
        points.clear();
    }
    return points;
}

void DrawEmptyStation(QPainter& painter, const QRectF& area)
{
    QSvgRenderer renderer(QStringLiteral(":/icons/turret-station.svg"));
    // The symbol is square, so it takes the shorter side and is centred: in a 44 x 30 picture the
    // area is 43 x 29, which gives a 29 unit square starting at x = 7.5.
    const qreal side = std::min(area.width(), area.height());
    const QRectF square(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    if (renderer.isValid()) renderer.render(&painter, square);
}

}  // namespace

QPixmap TurretToolPicture(int tool, QSize size, qreal scale)
{
    QPixmap picture(size * scale);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half unit inset keeps the one unit wide border inside the picture.
    const QRectF area(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    const std::vector<ToolPoint> outline = Outline(tool);
    // A single point has no extent to scale, so it is treated like no outline.
    if (outline.size() < 2) {
        DrawEmptyStation(painter, area);
        // A tool without an outline still shows which tool stands there.
        if (tool <= 0 || !IsLatheToolDefined(tool)) return picture;
    } else {
        // The station's plate, then the outline fitted into it with a margin, X (the outline's y) upwards.
        painter.setPen(QPen(QColor(0x90, 0xa4, 0xae), 1));
        painter.setBrush(QColor(0xec, 0xef, 0xf1));
        painter.drawRoundedRect(area, 3, 3);
        double minX = outline[0].x, maxX = minX, minY = outline[0].y, maxY = minY;
        for (const ToolPoint& p : outline) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const QRectF room = area.adjusted(3, 3, -3, -3);
        // The lower limit avoids a division by zero when all points share one x or one y.
        const double w = std::max(maxX - minX, 1e-6), h = std::max(maxY - minY, 1e-6);
        // One factor for both directions keeps the tool's proportions. In a 24 x 24 picture the
        // room is 17 x 17, so an outline 0.5 wide and 1.0 high gets k = min(34, 17) = 17 and is
        // drawn 8.5 x 17, centred.
        const double k = std::min(room.width() / w, room.height() / h);
        const double left = room.center().x() - w * k / 2, bottom = room.center().y() + h * k / 2;
        QPainterPath path;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const QPointF at(left + (outline[i].x - minX) * k, bottom - (outline[i].y - minY) * k);
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        path.closeSubpath();
        painter.setPen(QPen(QColor(0x26, 0x32, 0x38), 1));
        painter.setBrush(QColor(0x78, 0x90, 0x9c));
        painter.drawPath(path);
    }
    // The tool's number in the corner, on a light patch so it reads over the outline.
    QFont font = painter.font();
    font.setBold(true);
    // Keeps the number between 8 and 11 pixels: a height of 24 gives 11, a height of 16 would give
    // 7 and is raised to 8.
    font.setPixelSize(std::max(8, std::min(size.height() / 2 - 1, 11)));
    painter.setFont(font);
    const QString number = QString::number(tool);
    const QFontMetricsF metrics(font);
    const QRectF label(area.right() - metrics.horizontalAdvance(number) - 2, area.bottom() - metrics.height(),
                       metrics.horizontalAdvance(number) + 2, metrics.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawRoundedRect(label, 2, 2);
    painter.setPen(QColor(0x26, 0x32, 0x38));
    painter.drawText(label, Qt::AlignCenter, number);
    return picture;
}

QIcon TurretToolIcon(int tool)
{
    QIcon icon;
    for (qreal scale : {1.0, 1.5, 2.0}) icon.addPixmap(TurretToolPicture(tool, kTurretIconSize, scale));
    return icon;
}

QString TurretToolName(int tool)
{
    CTToolLibrary* library = GetLatheToolLibrary();
    if (!library || tool <= 0) return {};
    try {
        // If the lookup throws, the handler still returns the number, such as "(T07)", so the list
        // entry is not blank.
        return QString::asprintf("(T%02d) %s", tool, library->GetTool(tool).GetName().c_str());
    } catch (const ToolLibraryError&) {
        return QString::asprintf("(T%02d)", tool);
    }
}
