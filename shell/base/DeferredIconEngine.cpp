#include "shell/base/DeferredIconEngine.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

DeferredIconEngine::DeferredIconEngine(std::vector<int> sizes, Draw draw)
    : drawn_(std::make_shared<Drawn>())
{
    std::sort(sizes.begin(), sizes.end());
    drawn_->sizes = std::move(sizes);
    drawn_->draw = std::move(draw);
    drawn_->done.assign(drawn_->sizes.size(), false);
}

const QIcon& DeferredIconEngine::Ensure(const QSize& size)
{
    Drawn& d = *drawn_;
    if (d.sizes.empty()) return d.icon;
    // The rule of an icon holding pixmaps of several sizes: the smallest whose area is at least the request's,
    // else the largest. With that size present, the icon picks it among the sizes drawn so far too.
    const long long wanted = static_cast<long long>(size.width()) * size.height();
    std::size_t pick = d.sizes.size() - 1;
    for (std::size_t i = 0; i < d.sizes.size(); ++i)
        if (static_cast<long long>(d.sizes[i]) * d.sizes[i] >= wanted) {
            pick = i;
            break;
        }
    if (!d.done[pick]) {
        d.done[pick] = true;
        const QPixmap picture = d.draw ? d.draw(d.sizes[pick]) : QPixmap();
        if (!picture.isNull()) d.icon.addPixmap(picture);
    }
    return d.icon;
}

QPixmap DeferredIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return Ensure(size).pixmap(size, mode, state);
}

void DeferredIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    // As an icon of pixmaps paints: the pixmap for the device's pixels, drawn into the rectangle.
    const QPaintDevice* device = painter->device();
    const qreal ratio = device ? device->devicePixelRatio() : (qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
}

QSize DeferredIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return Ensure(size).actualSize(size, mode, state);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    QList<QSize> sizes;
    if (mode != QIcon::Normal || state != QIcon::Off) return sizes;
    for (int s : drawn_->sizes) sizes.append(QSize(s, s));
    return sizes;
}

QIconEngine* DeferredIconEngine::clone() const
{
    return new DeferredIconEngine(drawn_);
}

QString DeferredIconEngine::key() const
{
    return QStringLiteral("DeferredIconEngine");
}
