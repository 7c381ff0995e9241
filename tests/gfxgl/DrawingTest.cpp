// Drawing the stand-in cell offscreen (needs a display: run under xvfb-run).
#include "gfx/gl/OffscreenRenderer.h"

#include "StandInCell.h"
#include "tests/support/DisplayHold.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

using namespace gfx;
using gfxtest::StandInCell;

namespace {

// Colour tolerance: after scaling by the brightness the lights give, every channel of the pixel is
// within 0.08 (about 20 of 255) of the object's colour.
bool hasColour(QColor px, Color c)
{
    float p[3] = {float(px.redF()), float(px.greenF()), float(px.blueF())};
    float o[3] = {c.r, c.g, c.b};
    float k = (p[0] * o[0] + p[1] * o[1] + p[2] * o[2]) / (o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
    if (k < 0.15f) return false;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(p[i] - k * o[i]) > 0.08f) return false;
    return true;
}

// True when a pixel within 2 pixels of (x, y) has the colour.
bool colourNear(const QImage& img, int x, int y, Color c)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < img.width() && py < img.height() && hasColour(img.pixelColor(px, py), c))
                return true;
        }
    return false;
}

Vec3 boxCentreWorld(Clump& c)
{
    Box b = c.bounds();
    return c.toWorld((b.min + b.max) * 0.5f);
}

}  // namespace

TEST(Drawing, StockAndViseShowTheirColoursAtTheirProjectedCentres)
{
    StandInCell cell(64);
    ASSERT_NE(cell.mill, nullptr);
    cell.paintVise();
    OffscreenRenderer r;
    ASSERT_TRUE(r.isValid()) << r.error().toStdString();
    Camera cam(320, 240);
    cam.setViewWindow(0.4f, 0.3f);
    cam.setBackground({1, 1, 1});
    Vec3 target = cell.vise->toWorld({-0.05f, 0, 0.03f});
    cam.setPosition(target + Vec3{0.05f, 0.3f, 0.3f});
    cam.pointAt(target);
    QImage img = r.render(cell.scene, cam);
    ASSERT_EQ(img.width(), 320);
    if (qEnvironmentVariableIsSet("WKAV_SAVE_IMAGES")) img.save("cell.png");
    // The vise's base plate in front of the stock; and the stock's top centre.
    const struct {
        const char* name;
        Vec3 point;
        Clump* owner;
        Color colour;
    } cases[] = {
        {"vise", cell.vise->toWorld({-0.1f, 0.012f, 0.08f}), cell.vise, StandInCell::kViseColor},
        {"stock", boxCentreWorld(*cell.stock) + Vec3{0, 0.015f, 0}, cell.stock, StandInCell::kStockColor},
    };
    for (const auto& c : cases) {
        auto p = cam.project(c.point);
        ASSERT_TRUE(p) << c.name;
        int x = int(p->x), y = int(p->y);
        ASSERT_TRUE(x >= 0 && y >= 0 && x < 320 && y < 240) << c.name;
        PickResult hit = cell.scene.pick(cam, x, y);
        ASSERT_TRUE(hit.hit()) << c.name;
        EXPECT_TRUE(hit.clump == c.owner || hit.clump->parent() == c.owner) << c.name;  // the view is not blocked
        EXPECT_TRUE(colourNear(img, x, y, c.colour))
            << c.name << " at " << x << "," << y << ": " << img.pixelColor(x, y).name().toStdString();
    }
    // The camera's image buffer holds the same picture.
    auto stockAt = cam.project(cases[1].point);
    Rgba px = cam.image().pixel(int(stockAt->x), int(stockAt->y));
    QColor q = img.pixelColor(int(stockAt->x), int(stockAt->y));
    EXPECT_EQ(px.r, q.red());
    EXPECT_EQ(px.g, q.green());
    EXPECT_EQ(px.b, q.blue());
}

TEST(Drawing, HiddenAndFullyTransparentFacesAreNotDrawn)
{
    Scene scene;
    Modeller m;
    m.beginClump();
    m.setColor(1, 0, 0);
    m.setSurface(1, 0, 0);
    m.block({1, 1, 1});
    Clump* front = scene.add(m.endClump());
    front->setJoint(Matrix::translation({0, 0, 3}));
    m.beginClump();
    m.setColor(0, 1, 0);
    m.setSurface(1, 0, 0);
    m.block({4, 4, 1});
    Clump* back = scene.add(m.endClump());
    back->setJoint(Matrix::translation({0, 0, 6}));
    scene.setAmbient(1);
    OffscreenRenderer r;
    ASSERT_TRUE(r.isValid()) << r.error().toStdString();
    Camera cam(32, 32);
    cam.setBackground({0, 0, 1});
    EXPECT_EQ(r.render(scene, cam).pixelColor(16, 16), QColor(255, 0, 0));
    EXPECT_EQ(r.render(scene, cam).pixelColor(8, 8), QColor(0, 255, 0));
    front->setState(kClumpOff);
    EXPECT_EQ(r.render(scene, cam).pixelColor(16, 16), QColor(0, 255, 0));
    front->setState(kClumpOn);
    front->forEachPolygon([](Polygon& p) { p.opacity = 0.5f; });
    // Two half-transparent faces (front and back of the box) over green.
    QColor mixed = r.render(scene, cam).pixelColor(16, 16);
    EXPECT_NEAR(mixed.red(), 191, 3);
    EXPECT_NEAR(mixed.green(), 64, 3);
    EXPECT_EQ(mixed.blue(), 0);
    front->forEachPolygon([](Polygon& p) { p.opacity = 0; });
    EXPECT_EQ(r.render(scene, cam).pixelColor(16, 16), QColor(0, 255, 0));
    back->setState(kClumpOff);
    EXPECT_EQ(r.render(scene, cam).pixelColor(16, 16), QColor(0, 0, 255));
}

TEST(Drawing, VertexWritesShowInTheNextFrame)
{
    Scene scene;
    Modeller m;
    m.beginClump();
    m.setColor(1, 1, 0);
    m.setSurface(1, 0, 0);
    int a = m.vertex({-1, -1, 0}), b = m.vertex({1, -1, 0}), c = m.vertex({1, 1, 0}), d = m.vertex({-1, 1, 0});
    m.quad(a, b, c, d);
    Clump* q = scene.add(m.endClump());
    q->setJoint(Matrix::translation({0, 0, 2}));
    scene.setAmbient(1);
    OffscreenRenderer r;
    ASSERT_TRUE(r.isValid()) << r.error().toStdString();
    Camera cam(32, 32);
    EXPECT_EQ(r.render(scene, cam).pixelColor(16, 16), QColor(255, 255, 0));
    // Pull the quad away from the centre: the centre shows the background.
    for (int v = 1; v <= 4; ++v) q->setVertex(v, q->vertex(v) + Vec3{5, 0, 0});
    EXPECT_EQ(r.render(scene, cam).pixelColor(16, 16), QColor(0, 0, 0));
}

TEST(Drawing, SurfaceEditsShowInTheNextFrameAsInAFreshDrawing)
{
    // Edits of a few surfaces are taken over in place; the frame must be the one a renderer that
    // lays everything out anew draws.
    StandInCell cell(64);
    ASSERT_NE(cell.mill, nullptr);
    Clump& stock = *cell.stock;
    OffscreenRenderer kept;
    ASSERT_TRUE(kept.isValid()) << kept.error().toStdString();
    Camera cam(320, 240);
    cam.setViewWindow(0.1f, 0.075f);
    const Vec3 target = stock.toWorld({0, StandInCell::kStockTop, 0});
    cam.setPosition(target + Vec3{0.05f, 0.09f, 0.11f});
    cam.pointAt(target);
    // A stock without highlights at first, so that one edit gives it some in place.
    for (int p = 1; p <= stock.polygonCount(); ++p) stock.editPolygon(p).surface.specular = 0;
    kept.render(cell.scene, cam);
    const std::function<void()> edits[] = {
        [&] {  // the cut's colouring: grid faces change colour and some go fully transparent
            cell.engraveStock();
            cell.recolourStock();
        },
        [&] {  // one grid face see-through, a side face another colour
            stock.editPolygon(200).opacity = 0.4f;
            stock.editPolygon(stock.polygonCount()).color = {0, 1, 0};
        },
        [&] {  // a side face see-through: laid out anew
            stock.editPolygon(stock.polygonCount() - 1).opacity = 0.5f;
            stock.editPolygon(300).color = {0, 0, 1};
        },
        [&] {  // faces of a stock drawn without highlights gain one, in place
            for (int p = 1; p <= stock.polygonCount(); ++p) stock.editPolygon(p).surface.specular = 1;
        },
    };
    QImage before = kept.render(cell.scene, cam);
    for (std::size_t e = 0; e < std::size(edits); ++e) {
        edits[e]();
        const QImage inPlace = kept.render(cell.scene, cam);
        OffscreenRenderer fresh;
        const QImage anew = fresh.render(cell.scene, cam);
        EXPECT_EQ(inPlace, anew) << "edit " << e;
        EXPECT_NE(inPlace, before) << "edit " << e << " shows";
        before = inPlace;
    }
}

TEST(Drawing, VertexWritesNearSidesSharingTheGridsEdgeShowAsInAFreshDrawing)
{
    // A 16 x 16 grid whose four sides hang from its edge vertices down to a ring of its own: every
    // vertex lies in one block of vertex writes, so a write anywhere leaves the sides to tell
    // whether one of their corners moved.
    Scene scene;
    scene.setAmbient(0.3f);
    scene.addLight({normalized(Vec3{-0.3f, -1, 0.5f}), {1, 1, 1}, 0.8f});
    Modeller m;
    m.beginClump();
    m.setColor(0.9f, 0.3f, 0.1f);
    m.setSurface(0.3f, 0.7f, 0.2f);
    const int n = 16;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) m.vertex({-1 + 2.0f * j / n, 0, -1 + 2.0f * i / n});
    auto top = [](int i, int j) { return i * (n + 1) + j + 1; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m.quad(top(i, j), top(i + 1, j), top(i + 1, j + 1), top(i, j + 1));
    // The front side (i = n) and the right side (j = n), one quad per cell along the edge.
    const int base = (n + 1) * (n + 1);
    for (int k = 0; k <= n; ++k) m.vertex({-1 + 2.0f * k / n, -0.5f, 1});  // below top(n, k)
    for (int k = 0; k <= n; ++k) m.vertex({1, -0.5f, -1 + 2.0f * k / n});  // below top(k, n)
    m.setColor(0.2f, 0.5f, 0.9f);
    for (int k = 0; k < n; ++k) {
        m.quad(top(n, k), base + k + 1, base + k + 2, top(n, k + 1));
        m.quad(top(k + 1, n), base + n + 1 + k + 2, base + n + 1 + k + 1, top(k, n));
    }
    Clump* stock = scene.add(m.endClump());
    stock->setJoint(Matrix::translation({0, 0, 4}));
    OffscreenRenderer kept;
    ASSERT_TRUE(kept.isValid()) << kept.error().toStdString();
    Camera cam(160, 120);
    cam.setPosition({1.6f, 1.6f, 1.6f});
    cam.pointAt({0, -0.2f, 4});
    kept.render(scene, cam);
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"inside the grid", [&] { stock->setVertex(top(5, 7), stock->vertex(top(5, 7)) + Vec3{0, -0.3f, 0}); }},
        {"the same value again", [&] { stock->setVertex(top(n, 3), stock->vertex(top(n, 3))); }},
        {"on the edge the front side hangs from",
         [&] { stock->setVertex(top(n, 9), stock->vertex(top(n, 9)) + Vec3{0, -0.2f, 0}); }},
        {"at a foot of the right side", [&] { stock->setVertex(base + n + 1 + 4, {1.3f, -0.6f, -0.5f}); }},
        {"the corner both sides share", [&] { stock->setVertex(top(n, n), {1.1f, 0.1f, 1.1f}); }},
    };
    for (const auto& [where, write] : writes) {
        write();
        const QImage followed = kept.render(scene, cam);
        OffscreenRenderer fresh;
        EXPECT_EQ(followed, fresh.render(scene, cam)) << where;
    }
}

TEST(Drawing, RecolouringAStockSeenFromAfarShowsAsInAFreshDrawing)
{
    // From afar the stock's cells are drawn in blocks, each in the colour most of its cells have:
    // recolouring changes which cell a block takes its colour from, not the triangles drawn.
    StandInCell cell(256);
    ASSERT_NE(cell.mill, nullptr);
    OffscreenRenderer kept;
    ASSERT_TRUE(kept.isValid()) << kept.error().toStdString();
    Camera cam(320, 240);
    cam.setViewWindow(0.1f, 0.075f);
    const Vec3 target = cell.stock->toWorld({0, StandInCell::kStockTop, 0});
    cam.setPosition(target + Vec3{0.2f, 0.36f, 0.44f});
    cam.pointAt(target);
    cell.engraveStock();
    kept.render(cell.scene, cam);
    Clump& stock = *cell.stock;
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"the cut's colouring", [&] { cell.recolourStock(); }},
        {"a band of the top painted green",
         [&] {
             for (int p = 1; p <= 2 * 256 * 256; ++p)
                 if ((p / 512) % 9 < 5 && p % 512 > 100) stock.editPolygon(p).color = {0.1f, 0.8f, 0.2f};
         }},
    };
    for (const auto& [what, edit] : edits) {
        edit();
        const QImage followed = kept.render(cell.scene, cam);
        OffscreenRenderer fresh;
        EXPECT_EQ(followed, fresh.render(cell.scene, cam)) << what;
    }
}

namespace {

// An n x n grid of triangles in the plane z = 0 from -1 to 1, coloured (0.5, 1, 0.25) with ambient
// 0.2 and diffuse 0.8: drawn from shared vertices, in blocks.
Clump* addFacingGrid(Scene& scene, int n)
{
    Modeller m;
    m.beginClump();
    m.setColor(0.5f, 1, 0.25f);
    m.setSurface(0.2f, 0.8f, 0);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) m.vertex({-1 + 2.0f * j / n, -1 + 2.0f * i / n, 0});
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            int a = i * (n + 1) + j + 1, b = a + 1, c = a + n + 1, d = c + 1;
            m.triangle(d, b, c);
            m.triangle(b, a, c);
        }
    return scene.add(m.endClump());
}

// The pixel of a face coloured (0.5, 1, 0.25) under a light of brightness k.
QColor litColour(float k)
{
    return QColor(int(std::lround(0.5f * std::min(k, 1.0f) * 255)), int(std::lround(std::min(k, 1.0f) * 255)),
                  int(std::lround(0.25f * std::min(k, 1.0f) * 255)));
}

void expectColour(const QImage& img, int x, int y, QColor expected, const std::string& what)
{
    const QColor px = img.pixelColor(x, y);
    EXPECT_NEAR(px.red(), expected.red(), 2) << what;
    EXPECT_NEAR(px.green(), expected.green(), 2) << what;
    EXPECT_NEAR(px.blue(), expected.blue(), 2) << what;
}

}  // namespace

TEST(Drawing, GridsAreLitAlikeFlatOrSmooth)
{
    // A 64 x 64 grid facing the camera, lit head on: flat or smooth, each pixel is colour x
    // (ambient x 0.2 + 0.8 x 1).
    Scene scene;
    scene.setAmbient(0.5f);
    scene.addLight({{0, 0, 1}, {1, 1, 1}, 1});
    Clump* grid = addFacingGrid(scene, 64);
    grid->setJoint(Matrix::translation({0, 0, 3}));
    OffscreenRenderer r;
    ASSERT_TRUE(r.isValid()) << r.error().toStdString();
    Camera cam(32, 32);
    for (int sampling : {kSamplingFacet, kSamplingVertex}) {
        grid->forEachPolygon([&](Polygon& p) { p.lightSampling = sampling; });
        QImage img = r.render(scene, cam);
        for (auto [x, y] : {std::pair{16, 16}, {9, 11}, {22, 20}})
            expectColour(img, x, y, litColour(0.5f * 0.2f + 0.8f), "sampling " + std::to_string(sampling));
    }
}

TEST(Drawing, EveryLightOfTheSceneAddsItsShareUpToEight)
{
    // A grid (shared vertices) and a single square (lit at its corners) side by side, facing the
    // camera; the lights are added one by one, and then nine, of which the first eight count.
    Scene scene;
    scene.setAmbient(0.5f);
    Clump* grid = addFacingGrid(scene, 64);
    grid->setJoint(Matrix::translation({-1.2f, 0, 5}));
    Clump* square = addFacingGrid(scene, 1);
    square->setJoint(Matrix::translation({1.2f, 0, 5}));
    OffscreenRenderer r;
    ASSERT_TRUE(r.isValid()) << r.error().toStdString();
    Camera cam(64, 32);
    cam.setViewWindow(1, 0.5f);
    const auto gridAt = cam.project(grid->toWorld({0, 0, 0})), squareAt = cam.project(square->toWorld({0, 0, 0}));
    ASSERT_TRUE(gridAt && squareAt);
    struct Lit {
        Vec3 direction;
        float brightness;
    };
    const Lit lights[] = {{{0, 0, 1}, 0.2f}, {normalized(Vec3{1, 0, 1}), 0.3f}, {normalized(Vec3{0, -1, 2}), 0.25f}};
    auto check = [&](float sum, const std::string& what) {
        const QImage img = r.render(scene, cam);
        const QColor expected = litColour(0.5f * 0.2f + 0.8f * sum);
        expectColour(img, int(gridAt->x), int(gridAt->y), expected, "grid, " + what);
        expectColour(img, int(squareAt->x), int(squareAt->y), expected, "square, " + what);
    };
    check(0, "no light");
    float sum = 0;
    for (std::size_t i = 0; i < std::size(lights); ++i) {
        scene.addLight({lights[i].direction, {1, 1, 1}, lights[i].brightness});
        // The light falls on the faces at the cosine of its angle to their normal.
        sum += lights[i].brightness * lights[i].direction.z;
        check(sum, std::to_string(i + 1) + " lights");
    }
    scene.lights().clear();
    for (int i = 0; i < 9; ++i) scene.addLight({{0, 0, 1}, {1, 1, 1}, 0.1f});
    check(0.8f, "nine lights");
}

TEST(Drawing, IdentityDrawingAgreesWithPickingForRandomProbes)
{
    StandInCell cell(48);
    ASSERT_NE(cell.mill, nullptr);
    OffscreenRenderer r;
    ASSERT_TRUE(r.isValid()) << r.error().toStdString();
    Camera probe(100, 100);
    probe.setViewWindow(0.01f, 0.01f);
    probe.setNearClip(0.051f);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0, 1);
    Box box;
    cell.mill->forEach([&](Clump& c) {
        Box b = c.bounds();
        if (b.empty()) return;
        box.add(c.toWorld(b.min));
        box.add(c.toWorld(b.max));
    });
    int hits = 0, ties = 0;
    for (int i = 0; i < 1000; ++i) {
        Vec3 at{box.min.x + (box.max.x - box.min.x) * u(rng), box.min.y + (box.max.y - box.min.y + 0.2f) * u(rng),
                box.min.z + (box.max.z - box.min.z) * u(rng)};
        if (i % 2 == 0) {
            // Straight down, as the cut's probes look.
            Matrix mm = Matrix::translation(at);
            mm.rotate({1, 0, 0}, 90, Combine::Precat);
            probe.setMatrix(mm);
        } else {
            probe.setMatrix(Matrix::translation(at));
            probe.pointAt({box.min.x + (box.max.x - box.min.x) * u(rng), box.min.y + (box.max.y - box.min.y) * u(rng),
                           box.min.z + (box.max.z - box.min.z) * u(rng)});
        }
        PickResult hit = cell.scene.pick(probe, 50, 50);
        Clump* cpu = hit.clump;
        Clump* gpu = r.pickIds(cell.scene, probe, 50, 50);
        if (cpu && gpu && cpu != gpu) {
            // Coplanar faces of two clumps lie at one depth: neither drawing nor picking can order
            // them. Accept the other clump only when its face is at the same depth.
            int state = cpu->state();
            cpu->setState(kClumpOff);
            PickResult other = cell.scene.pick(probe, 50, 50);
            cpu->setState(state);
            EXPECT_EQ(other.clump, gpu) << "probe " << i;
            EXPECT_NEAR(other.depth, hit.depth, 1e-4f * hit.depth) << "probe " << i;
            ++ties;
            continue;
        }
        EXPECT_EQ(cpu, gpu) << "probe " << i << " at " << at.x << "," << at.y << "," << at.z;
        hits += cpu != nullptr;
    }
    // Both outcomes occur, so the agreement covers hits and misses.
    EXPECT_GT(hits, 0);
    EXPECT_LT(hits, 1000);
}

TEST(Drawing, BackdropSpritesAndTexturedFaces)
{
    Scene scene;
    scene.setAmbient(1);
    // A quad textured half red, half green (left and right on the image), at depth 4.
    Raster half(2, 1);
    half.setPixel(0, 0, {255, 0, 0, 255});
    half.setPixel(1, 0, {0, 255, 0, 255});
    Modeller m;
    m.beginClump();
    m.setSurface(1, 0, 0);
    m.setTexture(std::make_shared<Texture>("half", half));
    int a = m.vertex({1, -1, 0}), b = m.vertex({-1, -1, 0}), c = m.vertex({-1, 1, 0}), d = m.vertex({1, 1, 0});
    const int corners[] = {a, b, c, d};
    const Uv uvs[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};  // image left (+x) is u = 0
    m.polygon(corners, uvs);
    Clump* quad = scene.add(m.endClump());
    quad->setJoint(Matrix::translation({0, 0, 4}));
    // A sprite in front of the quad's right half... on the image's lower left.
    auto white = std::make_shared<Raster>(1, 1, Rgba{255, 255, 255, 255});
    scene.addSprite({white, {0.9f, -0.9f, 3}, 0.3f});
    OffscreenRenderer r;
    ASSERT_TRUE(r.isValid()) << r.error().toStdString();
    Camera cam(40, 40);
    cam.setBackground({0, 0, 1});
    auto backdrop = std::make_shared<Raster>(4, 4, Rgba{255, 255, 0, 255});
    cam.setBackdrop(backdrop);
    cam.setBackdropOffset(36, 0);  // top-right corner of the image
    QImage img = r.render(scene, cam);
    // Filtering blends the two texels near their border; tolerance 30 of 255 per channel.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 30 && std::abs(a.green() - b.green()) <= 30 && std::abs(a.blue() - b.blue()) <= 30;
    };
    EXPECT_TRUE(near(img.pixelColor(15, 20), QColor(255, 0, 0))) << img.pixelColor(15, 20).name().toStdString();
    EXPECT_TRUE(near(img.pixelColor(24, 20), QColor(0, 255, 0))) << img.pixelColor(24, 20).name().toStdString();
    EXPECT_EQ(img.pixelColor(38, 1), QColor(255, 255, 0));  // backdrop behind everything
    EXPECT_EQ(img.pixelColor(30, 1), QColor(0, 0, 255));    // background
    auto s = cam.project({0.9f, -0.9f, 3});
    ASSERT_TRUE(s);
    EXPECT_EQ(img.pixelColor(int(s->x), int(s->y)), QColor(255, 255, 255));  // sprite
    // The backdrop viewport cuts the backdrop off, as the camera's own clearing does.
    cam.setBackdropViewport(38, 0, 10, 2);
    img = r.render(scene, cam);
    Camera cleared = cam;
    cleared.clear();
    for (auto [x, y] : {std::pair{36, 1}, {38, 1}, {39, 0}, {38, 2}, {39, 3}}) {
        Rgba want = cleared.image().pixel(x, y);
        EXPECT_EQ(img.pixelColor(x, y), QColor(want.r, want.g, want.b)) << x << "," << y;
    }
    EXPECT_EQ(img.pixelColor(39, 1), QColor(255, 255, 0));
    EXPECT_EQ(img.pixelColor(36, 1), QColor(0, 0, 255));
}

// The window paints the picture as 32-bit RGB; the camera's buffer and the RGBA picture hold the
// same pixels, the right way up, from a viewport that does not start at the target's corner.
TEST(Drawing, ThePictureIsTheSameInEachFormatAndInTheCameraBuffer)
{
    Scene scene;
    scene.setAmbient(1);
    Modeller m;
    m.beginClump();
    m.setColor(1, 0.5f, 0.25f);
    m.setSurface(1, 0, 0);
    m.block({1, 1, 1});
    scene.add(m.endClump())->setJoint(Matrix::translation({0.6f, 0.6f, 4}));  // towards the image's top left
    OffscreenRenderer r;
    ASSERT_TRUE(r.isValid()) << r.error().toStdString();
    Camera cam(48, 40);
    ASSERT_TRUE(cam.setViewport(5, 3, 48, 40));
    cam.setBackground({0, 0.25f, 1});
    cam.setBackdrop(std::make_shared<Raster>(2, 2, Rgba{255, 255, 0, 255}));
    cam.setBackdropOffset(46, 0);  // top-right corner
    const QImage rgba = r.render(scene, cam);
    ASSERT_EQ(rgba.format(), QImage::Format_RGBA8888);
    ASSERT_EQ(rgba.size(), QSize(48, 40));
    const QImage rgb = r.render(scene, cam, QImage::Format_RGB32);
    ASSERT_EQ(rgb.format(), QImage::Format_RGB32);
    EXPECT_EQ(rgb, rgba.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(rgba.pixelColor(47, 0), QColor(255, 255, 0));
    EXPECT_EQ(rgba.pixelColor(47, 39), QColor(0, 64, 255));
    EXPECT_EQ(rgb.pixelColor(12, 10), QColor(255, 128, 64));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
            const Rgba px = cam.image().pixel(x, y);
            ASSERT_EQ(QColor(px.r, px.g, px.b, px.a), rgba.pixelColor(x, y)) << x << "," << y;
        }
}

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing |= std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    HoldDisplay();  // a virtual X server resetting just now takes the program a moment later
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
