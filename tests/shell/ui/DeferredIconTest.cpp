// An icon drawn size by size on demand: it must hand out what an icon given every size at once hands out
// (tool bars ask for sizes between the offered ones, and for disabled pictures), and draw only what is asked.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "shell/base/DeferredIconEngine.h"
#include "tests/support/QtTestMain.h"

namespace {

const std::vector<int> kSizes = {16, 20, 24, 32, 48, 64};

// A picture that tells its size apart: a colour of its own and a diagonal, so a scaled one differs too.
QPixmap Drawing(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv(size * 5 % 360, 200, 220));
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    painter.drawLine(0, 0, size, size);
    return picture;
}

QIcon AllAtOnce()
{
    QIcon icon;
    for (int size : kSizes) icon.addPixmap(Drawing(size));
    return icon;
}

}  // namespace

TEST(DeferredIcon, HandsOutWhatAnIconOfEverySizeDoes)
{
    const QIcon reference = AllAtOnce();
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
        for (QSize size : {QSize(16, 16), QSize(12, 12), QSize(22, 22), QSize(24, 24), QSize(40, 40),
                           QSize(64, 64), QSize(100, 100), QSize(30, 18)}) {
            // A fresh icon each time: what it picks must not hang on the sizes drawn before.
            const QIcon deferred(new DeferredIconEngine(kSizes, Drawing));
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " mode " << mode);
            EXPECT_EQ(deferred.actualSize(size, mode), reference.actualSize(size, mode));
            EXPECT_EQ(deferred.pixmap(size, mode).toImage(), reference.pixmap(size, mode).toImage());
        }
    }
    // One icon asked for many sizes in turn gives the same as well.
    const QIcon deferred(new DeferredIconEngine(kSizes, Drawing));
    for (int size : {64, 12, 30, 20, 16, 50})
        EXPECT_EQ(deferred.pixmap(size).toImage(), reference.pixmap(size).toImage()) << size;

    QImage painted(40, 40, QImage::Format_ARGB32_Premultiplied), expected = painted;
    painted.fill(Qt::white);
    expected.fill(Qt::white);
    {
        QPainter a(&painted), b(&expected);
        deferred.paint(&a, QRect(4, 6, 22, 22));
        reference.paint(&b, QRect(4, 6, 22, 22));
    }
    EXPECT_EQ(painted, expected);
    EXPECT_EQ(deferred.availableSizes(), reference.availableSizes());
}

TEST(DeferredIcon, DrawsOnlyTheSizesAskedForAndEachOnce)
{
    std::vector<int> drawn;
    const QIcon icon(new DeferredIconEngine(kSizes, [&drawn](int size) {
        drawn.push_back(size);
        return Drawing(size);
    }));
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(drawn.empty());
    const QIcon copy = icon;  // copies share what was drawn
    (void)icon.pixmap(22);
    (void)copy.pixmap(24);
    (void)copy.pixmap(24, QIcon::Disabled);
    EXPECT_EQ(drawn, std::vector<int>{24});
    // A picture that cannot be drawn leaves an empty pixmap, not a crash.
    const QIcon broken(new DeferredIconEngine(kSizes, [](int) { return QPixmap(); }));
    EXPECT_TRUE(broken.pixmap(24).isNull());
}
