// The tended stations' stand-ins. Each moving part is a tagged child with an identity joint (the chuck's
// parent carries it to the spindle's axis, since the cycle turns it about x in its parent's frame), so that the tending
// actions' relative steps start from a known pose.
#include "gfx/shapegen/StationShapes.h"

#include "gfx/BmpWriter.h"
#include "gfx/Modeller.h"
#include "gfx/shapegen/RobotShapes.h"

#include <functional>
#include <vector>

using namespace gfx;

namespace stationshapes {

namespace {

// The milling station's table top, where the robot lays the part (the station stands on a bench).
constexpr Real kMillTableTop = 0.167f;
// The turning station's spindle axis above its origin.
constexpr Real kTurnAxis = 0.2f;

void stationPaint(Modeller& m, Real r, Real g, Real b)
{
    m.setColor(r, g, b);
    m.setSurface(0.4f, 0.6f, 0.3f);
}

void stationBlock(Modeller& m, Vec3 size, Vec3 centre)
{
    Matrix keep = m.modellingTransform();
    m.translate(centre);
    m.block(size);
    m.transform(keep, Combine::Replace);
}

void stationPart(Modeller& m, int tag, const std::function<void(Modeller&)>& body)
{
    robotshapes::robotLink(m, tag, body);
}

// The status panel: a box whose front (+z) face carries the picture, tagged 1.
void statusPanel(Modeller& m, Vec3 centre)
{
    stationPart(m, 9, [&](Modeller& p) {
        stationPaint(p, 0.2f, 0.2f, 0.22f);
        stationBlock(p, {0.12f, 0.05f, 0.01f}, centre);
        stationPaint(p, 0.9f, 0.9f, 0.9f);
        const Real x0 = centre.x - 0.055f, x1 = centre.x + 0.055f, y0 = centre.y - 0.02f, y1 = centre.y + 0.02f;
        const Real z = centre.z + 0.0051f;
        const int a = p.vertex({x0, y0, z}), b = p.vertex({x1, y0, z}), c = p.vertex({x1, y1, z}), d = p.vertex({x0, y1, z});
        const int corners[] = {a, b, c, d};
        const Uv uvs[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        p.setPolygonTag(1);
        p.polygon(corners, uvs);
        p.setPolygonTag(0);
    });
}

}  // namespace

ClumpPtr millingStation()
{
    Modeller m;
    m.beginClump();
    stationPaint(m, 0.85f, 0.85f, 0.8f);
    // The cabinet; the head's column stands at its back left, away from the robot's side.
    stationBlock(m, {0.56f, kMillTableTop - 0.02f, 0.4f}, {0, (kMillTableTop - 0.02f) / 2, 0});
    stationBlock(m, {0.08f, 0.5f, 0.06f}, {-0.24f, 0.25f, -0.26f});
    stationPaint(m, 0.3f, 0.3f, 0.32f);
    stationPart(m, 3, [](Modeller& t) {
        stationBlock(t, {0.2f, 0.02f, 0.12f}, {0, kMillTableTop - 0.01f, 0});
        stationPaint(t, 0.6f, 0.6f, 0.65f);
        // Jaws above the robot's fingers (which grip the part low), faces 0.04 either side of the centre; the sight
        // points stand 1 mm in front of the faces, so that the clamp's probe does not see the jaw it starts from.
        const Real y = kMillTableTop + 0.03f;
        stationPart(t, 6, [&](Modeller& j) {
            stationBlock(j, {0.02f, 0.02f, 0.03f}, {-0.05f, y, 0});
            robotshapes::sightVertex(j, 9, {-0.039f, y, 0});
        });
        stationPart(t, 7, [&](Modeller& j) {
            stationBlock(j, {0.02f, 0.02f, 0.03f}, {0.05f, y, 0});
            robotshapes::sightVertex(j, 9, {0.039f, y, 0});
        });
    });
    stationPaint(m, 0.2f, 0.4f, 0.7f);
    stationPart(m, 1, [](Modeller& h) {
        stationBlock(h, {0.06f, 0.06f, 0.14f}, {-0.24f, 0.45f, -0.17f});
        stationPaint(h, 0.7f, 0.7f, 0.72f);
        stationPart(h, 8, [](Modeller& s) { stationBlock(s, {0.025f, 0.1f, 0.025f}, {-0.24f, 0.42f, -0.2f}); });
    });
    stationPaint(m, 0.6f, 0.75f, 0.85f);
    stationPart(m, 15, [](Modeller& d) { stationBlock(d, {0.01f, 0.2f, 0.4f}, {0.29f, kMillTableTop + 0.1f, 0.2f}); });
    stationPart(m, 5, [](Modeller& d) { stationBlock(d, {0.45f, 0.2f, 0.01f}, {-0.275f, kMillTableTop + 0.1f, -0.25f}); });
    statusPanel(m, {0.18f, 0.09f, 0.2f});
    stationPaint(m, 0.9f, 0.2f, 0.1f);
    stationPart(m, 10, [](Modeller& l) { stationBlock(l, {0.03f, 0.01f, 0.03f}, {0.12f, kMillTableTop + 0.005f, 0}); });
    return m.endClump();
}

ClumpPtr turningStation()
{
    Modeller m;
    m.beginClump();
    stationPaint(m, 0.85f, 0.85f, 0.8f);
    stationBlock(m, {0.6f, 0.1f, 0.3f}, {0, 0.05f, 0});
    stationBlock(m, {0.08f, kTurnAxis + 0.04f - 0.1f, 0.1f}, {0.22f, 0.1f + (kTurnAxis + 0.04f - 0.1f) / 2, 0});
    stationPaint(m, 0.3f, 0.3f, 0.32f);
    // The chuck's face at x = 0.16 of the station; the jaws reach 0.06 towards -x, 0.03 from the axis. The clamp's
    // probe looks from jaw 13 to jaw 11 across the axis, level (a probe looking straight down has no up).
    // The cycle turns the chuck in its parent's frame: its parent, the headstock's untagged spindle housing,
    // carries the axis, so that the chuck turns about it.
    Matrix keep = m.modellingTransform();
    m.beginChild();
    m.current()->setJoint(Matrix::translation({0.16f, kTurnAxis, 0}));
    m.resetTransform();
    stationPart(m, 7, [](Modeller& c) {
        stationBlock(c, {0.04f, 0.1f, 0.1f}, {0.02f, 0, 0});
        stationPaint(c, 0.6f, 0.6f, 0.65f);
        const struct {
            int tag;
            Vec3 size, centre, sight;
        } jaws[] = {
            {13, {0.06f, 0.012f, 0.012f}, {-0.03f, 0, 0.036f}, {-0.03f, 0, 0.029f}},
            {11, {0.06f, 0.012f, 0.012f}, {-0.03f, 0, -0.036f}, {-0.03f, 0, -0.029f}},
            {8, {0.06f, 0.012f, 0.012f}, {-0.03f, 0.036f, 0}, {-0.03f, 0.029f, 0}},
            {10, {0.06f, 0.012f, 0.012f}, {-0.03f, -0.036f, 0}, {-0.03f, -0.029f, 0}},
        };
        for (const auto& j : jaws)
            stationPart(c, j.tag, [&](Modeller& p) {
                stationBlock(p, j.size, j.centre);
                robotshapes::sightVertex(p, 11, j.sight);
            });
    });
    m.endChild();
    m.transform(keep, Combine::Replace);
    stationPaint(m, 0.2f, 0.4f, 0.7f);
    // The carriage parked at the left end; the cycle runs it 0.24 towards the chuck and lowers the tool 0.08.
    stationPart(m, 3, [](Modeller& c) {
        stationBlock(c, {0.08f, 0.03f, 0.12f}, {-0.14f, 0.115f, 0});
        stationPaint(c, 0.7f, 0.7f, 0.72f);
        // A post up from the carriage with the tool's arm reaching over the chuck's side.
        stationPart(c, 4, [](Modeller& x) {
            stationBlock(x, {0.015f, 0.2f, 0.015f}, {-0.14f, 0.23f, 0});
            stationBlock(x, {0.06f, 0.015f, 0.015f}, {-0.11f, 0.32f, 0});
        });
    });
    stationPaint(m, 0.6f, 0.75f, 0.85f);
    stationPart(m, 12, [](Modeller& d) { stationBlock(d, {0.275f, 0.2f, 0.01f}, {-0.4f, 0.2f, 0.16f}); });
    statusPanel(m, {0.2f, 0.05f, 0.151f});
    return m.endClump();
}

bool writeStatusPictures(const std::string& folder, const std::string& prefix)
{
    // Idle: a grey panel with a dark square (stopped); running: a green one with a white arrow (playing).
    const int w = 64, h = 24;
    auto picture = [&](bool running) {
        const Color back = running ? Color{0.15f, 0.65f, 0.2f} : Color{0.55f, 0.55f, 0.55f};
        const Color ink = running ? Color{1, 1, 1} : Color{0.15f, 0.15f, 0.15f};
        std::vector<Color> px(std::size_t(w * h), back);
        for (int y = 4; y < h - 4; ++y)
            for (int x = w / 2 - 8; x < w / 2 + 8; ++x) {
                const int dy = y < h / 2 ? h / 2 - y : y - h / 2 + 1;
                const bool mark = running ? (x - (w / 2 - 8)) < 2 * (8 - dy) : true;
                if (mark) px[std::size_t(y * w + x)] = ink;
            }
        return px;
    };
    const std::string base = folder + "/" + prefix;
    // The station's type row names its panel's first picture by the bare prefix: the idle one.
    return writeBmp24(base, w, h, picture(false)) && writeBmp24(base + "0.BMP", w, h, picture(false)) &&
           writeBmp24(base + "1.BMP", w, h, picture(true));
}

}  // namespace stationshapes
