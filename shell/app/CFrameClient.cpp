#include "shell/app/CFrameClient.h"

#include <QPainter>
#include <QResizeEvent>

#include "shell/base/ShellPictures.h"

CFrameClient::CFrameClient(bool runwell, QWidget* parent) : QMdiArea(parent)
{
    setObjectName("FrameClient");
    picture_ = ShellPicture(runwell ? 331 : 343);
}

QRect CFrameClient::PictureRect() const
{
    const QSize area = viewport()->size();
    const QSize size = picture_.deviceIndependentSize().toSize();
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

void CFrameClient::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(0xDC, 0xDC, 0xDC));
    if (!picture_.isNull()) painter.drawPixmap(PictureRect(), picture_);
}

void CFrameClient::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    viewport()->update();
}
