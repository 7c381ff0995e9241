/*
 * Renders the tool type and tool holder pictures from SVG resources at a requested scale. A type
 * picture is found in two steps, from type to bitmap id and from id to file, both through the same
 * table. Holder pictures share the renderer and get the tool's number painted on top.
 */
#include "dialogs/common/DialogPictures.h"

#include <QFont>
#include <QPainter>
#include <QSvgRenderer>

#include "core/machine/CTool.h"

namespace {

struct TypePicture {
    int bitmapId;
    int type;
    const char* file;
};
constexpr TypePicture kTypePictures[] = {
    {177, kToolUndefined, "tool-undefined"}, {172, kToolEndMill, "tool-end-mill"},
    {173, kToolBallMill, "tool-ball-mill"},  {174, kToolBullMill, "tool-bull-mill"},
    {175, kToolDrill, "tool-drill"},         {176, kToolTaperedEndMill, "tool-tapered-end-mill"},
};

// Width and height are logical: 48 x 64 at scale 1.5 makes a 72 x 96 pixel picture with ratio 1.5,
// on which callers still paint in 48 x 64 coordinates. An unreadable file gives a null picture.
QPixmap Render(const QString& file, int width, int height, qreal scale)
{
    QSvgRenderer renderer(QString(":/icons/%1.svg").arg(file));
    if (!renderer.isValid()) return {};
    QPixmap picture(QSize(width, height) * scale);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, width, height));
    return picture;
}

}  // namespace

QPixmap TypePictureById(int bitmapId, qreal scale)
{
    for (const TypePicture& p : kTypePictures)
        if (p.bitmapId == bitmapId) return Render(p.file, kTypePictureWidth, kTypePictureHeight, scale);
    return {};
}

int TypePictureId(int type)
{
    for (const TypePicture& p : kTypePictures)
        if (p.type == type) return p.bitmapId;
    return 177;
}

QPixmap ToolTypePicture(int type, qreal scale)
{
    return TypePictureById(TypePictureId(type), scale);
}

QPixmap HolderPicture(int tool, qreal scale)
{
    if (tool <= 0) return Render("tool-holder-empty", kHolderPictureWidth, kHolderPictureHeight, scale);
    QPixmap picture = Render("tool-holder", kHolderPictureWidth, kHolderPictureHeight, scale);
    // A painter cannot work on a null picture, so the number is left out with it.
    if (picture.isNull()) return picture;
    // The tool's number on the holder's band.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setBold(true);
    // Two digits get a smaller font to fit the same band.
    font.setPixelSize(tool >= 10 ? 9 : 10);
    painter.setFont(font);
    painter.setPen(QColor(0x26, 0x32, 0x38));
    painter.drawText(QRectF(1.5, 5.5, 19, 10), Qt::AlignCenter, QString::number(tool));
    return picture;
}

QIcon HolderIcon(int tool)
{
    QIcon icon;
    // One picture for each common display scale lets the icon choose a sharp one instead of
    // stretching the smallest.
    for (qreal scale : {1.0, 1.5, 2.0}) icon.addPixmap(HolderPicture(tool, scale));
    return icon;
}
