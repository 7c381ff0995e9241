// The stock drawn in blocks of cells against the stock drawn cell by cell (needs a display: run
// under xvfb-run).
//
// Tolerance: blocks span at most 1.5 pixels, so an edge of the surface, or a change of its colour,
// may move by that much. Every pixel of either picture must therefore find, within 2 pixels in
// the other picture, a pixel whose channels all lie within 24 of 255 of its own. The pixels that
// find none may be at most 1.5 % of the stock's pixels: single pixels along walls narrower than a
// block, whose shading the blocks cannot follow (about 1 % here; blocks twice as large leave 3 to
// 5 %). None of them may show the background, as a crack between blocks would.
#include "gfx/gl/OffscreenRenderer.h"

#include "StandInCell.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace gfx;
using gfxtest::StandInCell;

namespace {

constexpr int kNear = 2;        // pixels
constexpr int kChannel = 24;    // of 255
const QColor kBackground(255, 0, 255);

bool similar(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= kChannel && std::abs(qGreen(a) - qGreen(b)) <= kChannel &&
           std::abs(qBlue(a) - qBlue(b)) <= kChannel;
}

struct Comparison {
    int stockPixels = 0;   // pixels showing the stock in the picture drawn cell by cell
    int unmatched = 0;     // pixels of either picture with no similar pixel nearby in the other
    int cracks = 0;        // background pixels of the blocks' picture with no background nearby in the other
};

Comparison compare(const QImage& cells, const QImage& blocks, const QImage& withoutStock)
{
    Comparison out;
    const int w = cells.width(), h = cells.height();
    auto matched = [&](const QImage& from, const QImage& in, int x, int y) {
        QRgb c = from.pixel(x, y);
        for (int dy = -kNear; dy <= kNear; ++dy)
            for (int dx = -kNear; dx <= kNear; ++dx) {
                int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < w && py < h && similar(c, in.pixel(px, py))) return true;
            }
        return false;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            out.stockPixels += cells.pixel(x, y) != withoutStock.pixel(x, y);
            if (similar(cells.pixel(x, y), blocks.pixel(x, y))) continue;
            const bool miss = !matched(cells, blocks, x, y) || !matched(blocks, cells, x, y);
            out.unmatched += miss;
            out.cracks += miss && blocks.pixel(x, y) == kBackground.rgb();
        }
    return out;
}

}  // namespace

TEST(BlockDrawing, CutStockInBlocksMatchesTheStockCellByCell)
{
    StandInCell cell(512);
    ASSERT_NE(cell.mill, nullptr);
    OffscreenRenderer r;
    ASSERT_TRUE(r.isValid()) << r.error().toStdString();
    Clump& stock = *cell.stock;
    // Mostly diffuse under a low light, so that the cut's slopes stand out in their shading.
    stock.forEachPolygon([](Polygon& p) { p.surface = {0.1f, 1.0f, 0.0f}; });
    cell.scene.addLight({normalized(Vec3{-1, -0.4f, 0.3f}), {1, 1, 1}, 1.0f});
    cell.engraveStock();
    const float top = StandInCell::kStockTop;
    struct View {
        const char* name;
        Vec3 eye;  // from the centre of the stock's top
        float window;
        int saving;  // at least this many times fewer triangles in blocks
    };
    const View views[] = {
        // The view of the frame benchmark: blocks of 4 cells.
        {"from the cell's view", {0.2f, 0.35f, 0.45f}, 0.4f, 5},
        // Close over one end with a wide view: cells near, blocks of 2 and 4 farther off, and
        // cells round the hole, all meeting one another.
        {"close over an end", {0.04f, 0.03f, 0.0f}, 2.4f, 2},
    };
    // First as cut, in one colour, where only the blocks' shape can differ; then coloured as the
    // cut colours it, where blocks also take the colour most of their cells have.
    for (bool coloured : {false, true}) {
        if (coloured) cell.recolourStock();
        for (const View& v : views) {
            SCOPED_TRACE(std::string(v.name) + (coloured ? ", coloured" : ", one colour"));
            Camera cam(1024, 768);
            cam.setViewWindow(v.window, v.window * 0.75f);
            cam.setBackground({1, 0, 1});
            Vec3 target = stock.toWorld({0, top, 0});
            cam.setPosition(target + v.eye);
            cam.pointAt(target);
            GlRenderer& gl = *r.renderer();
            gl.setMaxBlockPixels(0);
            QImage cells = r.render(cell.scene, cam);
            const long long cellTriangles = gl.trianglesDrawn();
            gl.setMaxBlockPixels(1.5f);
            QImage blocks = r.render(cell.scene, cam);
            const long long blockTriangles = gl.trianglesDrawn();
            // Without the stock, to know which pixels are the stock's.
            stock.setState(kClumpOff);
            QImage without = r.render(cell.scene, cam);
            stock.setState(kClumpOn);
            if (qEnvironmentVariableIsSet("WKAV_SAVE_IMAGES")) {
                cells.save(QString("cells-%1-%2.png").arg(v.name).arg(coloured));
                blocks.save(QString("blocks-%1-%2.png").arg(v.name).arg(coloured));
            }
            EXPECT_LT(blockTriangles * v.saving, cellTriangles);
            Comparison c = compare(cells, blocks, without);
            ASSERT_GT(c.stockPixels, 5000);
            EXPECT_LE(c.unmatched, c.stockPixels * 3 / 200) << c.unmatched << " of " << c.stockPixels;
            EXPECT_EQ(c.cracks, 0);
        }
    }
}
