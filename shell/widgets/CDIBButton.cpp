/*
 * Each way of setting a picture ends in the pixmap overload of SetBitmap, the one place that
 * refuses an empty picture and so keeps the old one. Sizing and painting read the stored picture
 * in device-independent pixels.
 */
#include "shell/widgets/CDIBButton.h"

#include <QPainter>

#include "shell/base/ResourceDib.h"

CDIBButton::CDIBButton(QWidget* parent) : QAbstractButton(parent) {}

bool CDIBButton::SetBitmap(const QPixmap& picture)
{
    if (picture.isNull()) return false;
    picture_ = picture;
    updateGeometry();
    update();
    return true;
}

bool CDIBButton::SetBitmap(const QString& file)
{
    return SetBitmap(QPixmap(file));
}

bool CDIBButton::LoadBitmap(int id)
{
    return SetBitmap(ResourceBitmap(id));
}

bool CDIBButton::SizeToBitmap()
{
    if (picture_.isNull()) return false;
    resize(picture_.deviceIndependentSize().toSize());
    return true;
}

QSize CDIBButton::sizeHint() const
{
    return picture_.isNull() ? QSize(16, 16) : picture_.deviceIndependentSize().toSize();
}

void CDIBButton::paintEvent(QPaintEvent*)
{
    if (picture_.isNull()) return;
    QPainter painter(this);
    const QSize size = picture_.deviceIndependentSize().toSize();
    // In a button 40 wide a picture 16 wide starts at 12; a larger picture gets a negative start
    // and is cut evenly at both edges.
    painter.drawPixmap((width() - size.width()) / 2, (height() - size.height()) / 2, picture_);
}
