// Writes the welding cell's stand-in shapes and bead textures into a folder: wkav_weldshapes <folder>.
// The welder, the gun and its stand, the flames, the weld jigs; their parts tagged and their vertices
// numbered as the cell simulation finds them (resources/shapes/README.md lists them).
#include "gfx/BmpWriter.h"
#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace gfx;

namespace {

void paint(Modeller& m, Real r, Real g, Real b)
{
    m.setColor(r, g, b);
    m.setSurface(0.4f, 0.6f, 0.3f);
}

// A block centred on `at` in the frame being modelled.
void blockAt(Modeller& m, Vec3 size, Vec3 at)
{
    Matrix keep = m.modellingTransform();
    m.translate(at);
    m.block(size);
    m.transform(keep, Combine::Replace);
}

// A tagged child whose origin stands at `at` of its parent, modelled in its own frame.
void part(Modeller& m, int tag, Vec3 at, const std::function<void(Modeller&)>& body)
{
    Matrix keep = m.modellingTransform();
    m.beginChild();
    m.setClumpTag(tag);
    m.resetTransform();
    m.current()->setJoint(Matrix::translation(at));
    body(m);
    m.endChild();
    m.transform(keep, Combine::Replace);
}

// Pads the clump's own vertices with its origin up to `count`, so that the vertices added after it get
// the numbers the simulation reads.
bool padVertices(Clump& c, int count)
{
    while (c.vertexCount() < count) c.addVertex({0, 0, 0});
    return c.vertexCount() == count;
}

// The welder: a cabinet with its front panel (tag 11) facing +z, the voltage dial (9) and the wire-speed
// dial (3) on it, the wire drum (6) behind a window in its side, and the cable socket (10) on top.
ClumpPtr welder()
{
    Modeller m;
    m.beginClump();
    paint(m, 0.15f, 0.35f, 0.6f);
    blockAt(m, {0.3f, 0.5f, 0.45f}, {0, 0.3f, 0});
    paint(m, 0.2f, 0.2f, 0.2f);
    blockAt(m, {0.34f, 0.05f, 0.5f}, {0, 0.025f, 0});
    part(m, 11, {0, 0.42f, 0.226f}, [](Modeller& p) {
        paint(p, 0.85f, 0.85f, 0.8f);
        blockAt(p, {0.26f, 0.14f, 0.004f}, {0, 0, 0});
    });
    // Dials turn about z in the panel's plane; each has a pointer so that its turn is seen.
    for (auto [tag, x] : {std::pair{9, -0.06f}, std::pair{3, 0.06f}}) {
        part(m, tag, {x, 0.42f, 0.232f}, [](Modeller& d) {
            paint(d, 0.1f, 0.1f, 0.1f);
            Matrix keep = d.modellingTransform();
            d.rotate({1, 0, 0}, 90);
            d.cylinder(0.012f, 0.025f, 0.022f, 16);
            d.transform(keep, Combine::Replace);
            paint(d, 0.95f, 0.8f, 0.1f);
            blockAt(d, {0.004f, 0.022f, 0.004f}, {0, 0.011f, 0.014f});
        });
    }
    part(m, 6, {0, 0.22f, 0.226f}, [](Modeller& d) {
        paint(d, 0.55f, 0.35f, 0.15f);
        Matrix keep = d.modellingTransform();
        d.rotate({1, 0, 0}, 90);
        d.cylinder(0.02f, 0.08f, 0.08f, 16);
        d.transform(keep, Combine::Replace);
        paint(d, 0.9f, 0.9f, 0.9f);
        blockAt(d, {0.14f, 0.012f, 0.004f}, {0, 0, 0.012f});
    });
    part(m, 10, {0.1f, 0.55f, -0.1f}, [](Modeller& s) {
        paint(s, 0.1f, 0.1f, 0.1f);
        s.cylinder(0.03f, 0.015f, 0.012f, 8);
    });
    return m.endClump();
}

// The gun as it hangs in its stand, in the stand's frame: the handle from 0.11 to 0.17 up and deep enough
// for every gripping line of the gripper that holds it at
// (0, 0.1595, 0.0016); below it the neck and the nozzle (4), whose origin is its tip and whose first
// vertex lies 1 cm further along the wire; the hose socket (11) beside the handle and the trigger (7).
// Its own vertices are padded to 198: the builder's origin and the weld point come before the grip vertex,
// which must be number 201.
ClumpPtr gun()
{
    Modeller m;
    m.beginClump();
    paint(m, 0.15f, 0.15f, 0.17f);
    blockAt(m, {0.014f, 0.06f, 0.036f}, {0, 0.14f, 0.0076f});
    paint(m, 0.6f, 0.6f, 0.62f);
    Matrix keep = m.modellingTransform();
    m.translate({0, 0.03f, 0});
    m.cylinder(0.08f, 0.006f, 0.008f, 8);
    m.transform(keep, Combine::Replace);
    part(m, 4, {0, 0.01f, 0}, [](Modeller& n) {
        n.vertex({0, -0.01f, 0});
        paint(n, 0.8f, 0.6f, 0.2f);
        n.cylinder(0.02f, 0.005f, 0.008f, 8);
    });
    part(m, 11, {0.012f, 0.12f, 0.0016f}, [](Modeller& h) {
        paint(h, 0.1f, 0.1f, 0.1f);
        blockAt(h, {0.01f, 0.012f, 0.012f}, {0, 0, 0});
    });
    part(m, 7, {-0.009f, 0.125f, 0.0016f}, [](Modeller& t) {
        paint(t, 0.7f, 0.1f, 0.1f);
        blockAt(t, {0.006f, 0.016f, 0.008f}, {0, 0, 0});
    });
    ClumpPtr c = m.endClump();
    return c && padVertices(*c, 198) ? std::move(c) : nullptr;
}

// The stand the gun hangs in: a foot, a post in front of the gun (away from the robot that comes for it) and a
// fork round the gun's neck. Nothing of it lies on the lines from the gripper's fingers and along the gun that a
// robot's impact probes follow while it puts the gun back. Its own vertices are padded to 111, so that the grip
// vertex the set-up adds is number 112.
ClumpPtr stand()
{
    Modeller m;
    m.beginClump();
    paint(m, 0.3f, 0.3f, 0.32f);
    blockAt(m, {0.1f, 0.01f, 0.1f}, {0, 0.005f, 0.01f});
    paint(m, 0.9f, 0.6f, 0.1f);
    blockAt(m, {0.024f, 0.07f, 0.016f}, {0, 0.045f, 0.035f});
    blockAt(m, {0.004f, 0.006f, 0.04f}, {-0.0095f, 0.063f, 0.016f});
    blockAt(m, {0.004f, 0.006f, 0.04f}, {0.0095f, 0.063f, 0.016f});
    ClumpPtr c = m.endClump();
    return c && padVertices(*c, 111) ? std::move(c) : nullptr;
}

// The gun in its stand as the cell set-up shows it, with the cable socket (10).
ClumpPtr gunInStand()
{
    Modeller m;
    m.beginClump();
    m.embed(stand());
    m.embed(gun());
    part(m, 10, {0.012f, 0.12f, 0.0016f}, [](Modeller&) {});
    return m.endClump();
}

// Flames pointing down from the nozzle's tip, orange and yellow.
ClumpPtr flames()
{
    Modeller m;
    m.beginClump();
    m.setSurface(1, 0.5f, 0.1f);
    m.setColor(1, 0.55f, 0.1f);
    Matrix keep = m.modellingTransform();
    m.translate({0, -0.012f, 0});
    m.cylinder(0.012f, 0.001f, 0.006f, 8);
    m.setColor(1, 0.95f, 0.4f);
    m.cylinder(0.012f, 0.0005f, 0.003f, 8);
    m.transform(keep, Combine::Replace);
    return m.endClump();
}

// A weld jig for two plates meeting in a seam along (1, 0, -1): plate 1 lies on holder 3 at vertex 13,
// plates 2 (and 3 on top) on holder 2 at vertex 12, their tops 0.05 above the foot; the slot markers 12 and
// 13 cover the halves of the jig each side of the seam; markers 101 to 103 say which plates the jig takes.
ClumpPtr weldJig1()
{
    const Real top = 0.05f, c = 0.0177f;
    Modeller m;
    m.beginClump();
    paint(m, 0.35f, 0.35f, 0.38f);
    blockAt(m, {0.14f, 0.02f, 0.14f}, {0, 0.01f, 0});
    for (auto [tag, sign] : {std::pair{2, 1.0f}, std::pair{3, -1.0f}}) {
        part(m, tag, {sign * c, 0.02f, sign * c}, [&](Modeller& h) {
            paint(h, 0.55f, 0.55f, 0.6f);
            h.rotate({0, 1, 0}, 45);
            blockAt(h, {0.036f, top - 0.02f, 0.036f}, {0, (top - 0.02f) / 2, 0});
        });
    }
    for (const auto& [tag, side, lift] : {std::tuple{12, 1.0f, 0.0f}, std::tuple{13, -1.0f, 0.0002f}}) {
        const Real sign = side;
        // Above the holders and the plates they hold, where a probe from above meets them first while they are shown.
        part(m, tag, {0, top + 0.01f + lift, 0}, [&](Modeller& s) {
            paint(s, 0.2f, 0.8f, 0.2f);
            s.rotate({0, 1, 0}, -45);  // its x across the seam, its z along it
            blockAt(s, {0.072f, 0.0005f, 0.14f}, {sign * 0.036f, 0, 0});
        });
    }
    for (int k = 0; k < 3; ++k)
        part(m, 101 + k, {-0.06f + 0.012f * Real(k), 0.021f, 0.06f}, [](Modeller& mk) {
            paint(mk, 0.9f, 0.2f, 0.2f);
            blockAt(mk, {0.008f, 0.002f, 0.008f}, {0, 0, 0});
        });
    ClumpPtr jig = m.endClump();
    if (!jig || !padVertices(*jig, 10)) return nullptr;
    jig->addVertex({c, top, c});    // 12 once built: plate 2
    jig->addVertex({-c, top, -c});  // 13 once built: plate 1
    return jig;
}

// A jig of two holders side by side, each with a stop at its outer end, and its clamps 2 and 4. The slots 11
// and 12 are thin layers over the holders, above any plate they hold, so that a probe from above meets the slot
// and not a plate already in it; each slot's vertex 5 is its plate's place on the holder (the plates hang under
// the slots).
ClumpPtr weldJigA()
{
    const Real holderTop = 0.04f;
    Modeller m;
    m.beginClump();
    paint(m, 0.35f, 0.35f, 0.38f);
    blockAt(m, {0.14f, 0.02f, 0.1f}, {0, 0.01f, 0});
    for (Real x : {-0.035f, 0.035f}) {
        paint(m, 0.55f, 0.55f, 0.6f);
        blockAt(m, {0.06f, 0.02f, 0.08f}, {x, 0.03f, 0});
    }
    for (auto [tag, x] : {std::pair{11, -0.035f}, std::pair{12, 0.035f}}) {
        part(m, tag, {x, holderTop, 0}, [](Modeller& s) {
            while (s.current()->vertexCount() < 4) s.vertex({0, 0, 0});
            s.vertex({0, 0, 0});
            paint(s, 0.2f, 0.8f, 0.2f);
            blockAt(s, {0.066f, 0.0005f, 0.08f}, {0, 0.012f, 0});
        });
    }
    for (auto [tag, x] : {std::pair{2, -0.068f}, std::pair{4, 0.068f}})
        part(m, tag, {x, 0.02f, 0}, [](Modeller& k) {
            paint(k, 0.9f, 0.6f, 0.1f);
            blockAt(k, {0.004f, 0.03f, 0.06f}, {0, 0.015f, 0});
        });
    for (int k = 0; k < 2; ++k)
        part(m, 101 + k, {-0.06f + 0.012f * Real(k), 0.021f, 0.045f}, [](Modeller& mk) {
            paint(mk, 0.9f, 0.2f, 0.2f);
            blockAt(mk, {0.008f, 0.002f, 0.008f}, {0, 0, 0});
        });
    return m.endClump();
}

// A bead texture: ripples across a hot (orange) or cooled (grey) bead; without gas a darker, spattered one.
bool beadTexture(const std::string& path, int index, bool hot)
{
    const int n = 16;
    std::vector<Color> px(std::size_t(n * n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const Real ripple = 0.75f + 0.25f * Real(std::cos(Real(y) * 1.6f));
            Color c = hot ? Color{1.0f * ripple, 0.55f * ripple, 0.15f * ripple} : Color{0.6f * ripple, 0.6f * ripple, 0.65f * ripple};
            if (index == 0 && (x * 7 + y * 3) % 11 == 0) c = {0.15f, 0.12f, 0.1f};
            px[std::size_t(y * n + x)] = c;
        }
    return writeBmp24(path, n, n, px);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const struct {
        const char* name;
        std::function<ClumpPtr()> make;
    } shapes[] = {
        {"WELDMACH.RWX", welder}, {"GUN.RWX", gun},           {"stand.rwx", stand},       {"GUNSTAND.RWX", gunInStand},
        {"flames.rwx", flames},   {"WELDJIG1.RWX", weldJig1}, {"WELDJIGA.RWX", weldJigA},
    };
    int failed = 0;
    for (const auto& s : shapes) {
        ClumpPtr c = s.make();
        if (!c || !writeShape(dir + s.name, *c)) {
            std::fprintf(stderr, "cannot write %s\n", s.name);
            ++failed;
        }
    }
    for (int i = 0; i < 4; ++i)
        for (bool hot : {true, false}) {
            const std::string name = hot ? "WELD" + std::to_string(i) + "1.bmp" : "weld" + std::to_string(i) + "2.bmp";
            if (!beadTexture(dir + name, i, hot)) {
                std::fprintf(stderr, "cannot write %s\n", name.c_str());
                ++failed;
            }
        }
    return failed ? 1 : 0;
}
