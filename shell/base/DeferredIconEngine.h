#pragma once
// An icon whose pictures are drawn only when a size of it is first asked for. A tool bar shows one size of
// each picture (often none, when the bar is hidden), yet drawing every size of every command's picture at
// start-up took a good part of the time before the main window could show.
//
// The icon offers the same sizes and hands out the same pixmaps as an icon that was given all of them at
// once: a request is served from the smallest offered size that is at least as large (else the largest),
// drawn on first use and kept.
//
//   QIcon icon(new DeferredIconEngine({16, 24, 32}, [](int size) { return DrawPicture(size); }));

#include <QIcon>
#include <QIconEngine>

#include <functional>
#include <memory>
#include <vector>

class DeferredIconEngine final : public QIconEngine {
public:
    // draw: the square picture of one size (a null pixmap when it cannot be drawn).
    using Draw = std::function<QPixmap(int size)>;
    DeferredIconEngine(std::vector<int> sizes, Draw draw);

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    // The drawn sizes, shared by the copies of the icon so that each size is drawn once.
    struct Drawn {
        std::vector<int> sizes;
        Draw draw;
        std::vector<bool> done;
        QIcon icon;  // holds the sizes drawn so far
    };
    explicit DeferredIconEngine(std::shared_ptr<Drawn> drawn) : drawn_(std::move(drawn)) {}
    // The icon with the size a request for `size` is served from drawn.
    const QIcon& Ensure(const QSize& size);

    std::shared_ptr<Drawn> drawn_;
};
