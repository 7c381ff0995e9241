/*
 * Looks up a bitmap number in a fixed table and renders the SVG file named there into a new
 * pixmap. Both public functions go through Find, so a number missing from the table gives an
 * invalid size and a null pixmap.
 */
#include "shell/base/ShellPictures.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

struct StoredPicture {
    int id;
    const char* file;
    int width, height;
};

// Several numbers may share one drawing: 180, 181 and 184 look the same.
constexpr StoredPicture kStoredPictures[] = {
    {331, "logo-runwell", 360, 220}, {343, "logo-stillwell", 360, 220}, {333, "logo-bar", 200, 120},
    {380, "logo-strip", 200, 20},    {180, "msg-continue", 24, 24},     {181, "msg-continue", 24, 24},
    {184, "msg-continue", 24, 24},   {183, "msg-stop", 24, 24},         {182, "msg-stop", 24, 24},
    {185, "msg-stop", 24, 24},
    {133, "fixture-clamps", 200, 150},  {134, "fixture-manual-vise", 200, 150}, {135, "fixture-dual-vise", 200, 150},
    {136, "fixture-single-vise", 200, 150},
    {137, "fixture-car-jig", 200, 150}, {339, "atc-carousel", 200, 150},
    {404, "camera-redirect", 24, 24},   {405, "clamps-setup", 24, 24},      {406, "view-drag", 24, 24},
    {407, "camera-default", 24, 24},
};

const StoredPicture* Find(int id)
{
    for (const StoredPicture& p : kStoredPictures)
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace

QSize ShellPictureSize(int bitmapId)
{
    const StoredPicture* p = Find(bitmapId);
    return p ? QSize(p->width, p->height) : QSize();
}

QPixmap ShellPicture(int bitmapId, QSize size)
{
    const StoredPicture* p = Find(bitmapId);
    if (!p) return {};
    // The default size is an invalid QSize, which selects the size in the table.
    if (!size.isValid()) size = QSize(p->width, p->height);
    QSvgRenderer renderer(QString(":/icons/%1.svg").arg(QString::fromLatin1(p->file)));
    if (!renderer.isValid()) return {};
    QPixmap picture(size);
    // A new QPixmap holds undefined pixels, which would show around and through the drawing.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture keeps its proportions, centred in the size asked for.
    QSizeF drawn = renderer.defaultSize().toSizeF().scaled(QSizeF(size), Qt::KeepAspectRatio);
    // A 100 by 50 drawing in a 200 by 200 picture is drawn 200 by 100, starting at (0, 50).
    renderer.render(&painter, QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2),
                                     drawn));
    return picture;
}
