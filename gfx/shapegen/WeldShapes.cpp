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

// The gun as it hangs in its stand, in the stand's frame. The gripper holds its handle at the grip vertex
// (0, 0.1595, 0.0016) from either side (across x); the nozzle (4) hangs in front of the handle, its origin the
// tip at the weld point (0, 0.09545, 0.02955) that the cell builder adds as vertex 200, and its first vertex 1 cm
// further along the wire (down). The hose socket (11) stands on the handle's top, the trigger (7) under its back.
// Its own vertices are padded to 198: the builder's origin and the weld point come before the grip vertex,
// which must be number 201.
ClumpPtr gun()
{
    const Vec3 tip{0, 0.09545f, 0.02955f};
    Modeller m;
    m.beginClump();
    paint(m, 0.15f, 0.15f, 0.17f);
    blockAt(m, {0.014f, 0.06f, 0.024f}, {0, 0.14f, 0.0016f});
    paint(m, 0.6f, 0.6f, 0.62f);
    blockAt(m, {0.012f, 0.014f, 0.018f}, {0, 0.118f, 0.02f});
    part(m, 4, tip, [](Modeller& n) {
        n.vertex({0, -0.01f, 0});
        paint(n, 0.8f, 0.6f, 0.2f);
        n.cylinder(0.022f, 0.004f, 0.0055f, 8);
    });
    part(m, 11, {0, 0.172f, 0.0016f}, [](Modeller& h) {
        paint(h, 0.1f, 0.1f, 0.1f);
        blockAt(h, {0.01f, 0.004f, 0.01f}, {0, 0, 0});
    });
    part(m, 7, {0, 0.122f, -0.012f}, [](Modeller& t) {
        paint(t, 0.7f, 0.1f, 0.1f);
        blockAt(t, {0.006f, 0.012f, 0.006f}, {0, 0, 0});
    });
    ClumpPtr c = m.endClump();
    return c && padVertices(*c, 198) ? std::move(c) : nullptr;
}

// The stand the gun hangs in: a foot, a post behind the gun's handle and a cup under the nozzle's tip, which
// rests on the cup's rim. Nothing of it lies on the lines from the gripper's fingers to the nozzle's tip nor
// along the gun that a robot's impact probes follow while it takes or puts back the gun. Its own vertices are
// padded to 111, so that the grip vertex the set-up adds is number 112.
ClumpPtr stand()
{
    const Real cupZ = 0.02955f, rim = 0.09f;
    Modeller m;
    m.beginClump();
    paint(m, 0.3f, 0.3f, 0.32f);
    blockAt(m, {0.09f, 0.01f, 0.1f}, {0, 0.005f, 0});
    paint(m, 0.9f, 0.6f, 0.1f);
    blockAt(m, {0.02f, rim - 0.01f, 0.012f}, {0, 0.01f + (rim - 0.01f) / 2, -0.035f});
    blockAt(m, {0.012f, 0.008f, cupZ + 0.035f}, {0, rim - 0.012f, (cupZ - 0.035f) / 2});
    // The cup: four bars round the nozzle's axis, below its tip.
    for (Real dx : {0.0105f, -0.0105f}) blockAt(m, {0.003f, 0.01f, 0.024f}, {dx, rim - 0.005f, cupZ});
    for (Real dz : {0.0105f, -0.0105f}) blockAt(m, {0.024f, 0.01f, 0.003f}, {0, rim - 0.005f, cupZ + dz});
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

// A weld jig for two plates meeting in a seam along (1, 0, -1) through (-0.02, 0, 0): plate 1 lies on holder 3
// at vertex 13, plates 2 (and 3 on top) on holder 2 at vertex 12, their undersides 0.04 above the foot. The
// seam points the builder adds, (-0.005, 0.06, 0) and (-0.034, 0.05, 0), then stand over plate 2 and plate 1
// well inside their edges, so that a torch sent there welds them. The slot markers 12 and 13 cover the halves of
// the jig each side of the seam; markers 101 to 103 say which plates the jig takes.
ClumpPtr weldJig1()
{
    const Real top = 0.04f, c = 0.0177f, seamX = -0.02f;
    Modeller m;
    m.beginClump();
    paint(m, 0.35f, 0.35f, 0.38f);
    blockAt(m, {0.16f, 0.02f, 0.14f}, {seamX, 0.01f, 0});
    for (auto [tag, sign] : {std::pair{2, 1.0f}, std::pair{3, -1.0f}}) {
        part(m, tag, {seamX + sign * c, 0.02f, sign * c}, [&](Modeller& h) {
            paint(h, 0.55f, 0.55f, 0.6f);
            h.rotate({0, 1, 0}, 45);
            blockAt(h, {0.036f, top - 0.02f, 0.036f}, {0, (top - 0.02f) / 2, 0});
        });
    }
    for (const auto& [tag, side, lift] : {std::tuple{12, 1.0f, 0.0f}, std::tuple{13, -1.0f, 0.0002f}}) {
        const Real sign = side;
        // Above the holders and the plates they hold, where a probe from above meets them first while they are shown.
        part(m, tag, {seamX, top + 0.01f + lift, 0}, [&](Modeller& s) {
            paint(s, 0.2f, 0.8f, 0.2f);
            s.rotate({0, 1, 0}, -45);  // its x across the seam, its z along it
            blockAt(s, {0.072f, 0.0005f, 0.14f}, {sign * 0.036f, 0, 0});
        });
    }
    for (int k = 0; k < 3; ++k)
        part(m, 101 + k, {-0.08f + 0.012f * Real(k), 0.021f, 0.06f}, [](Modeller& mk) {
            paint(mk, 0.9f, 0.2f, 0.2f);
            blockAt(mk, {0.008f, 0.002f, 0.008f}, {0, 0, 0});
        });
    ClumpPtr jig = m.endClump();
    if (!jig || !padVertices(*jig, 10)) return nullptr;
    jig->addVertex({seamX + c, top, c});    // 12 once built: plate 2
    jig->addVertex({seamX - c, top, -c});  // 13 once built: plate 1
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

// The welding cell's five-joint arm, built to the lengths its kind's kinematics counts with, so that the
// joints the control computes for a clicked target bring the tool point onto it. In its start pose the arm
// reaches along -x, its links in the plane z = -0.0353 (the wrist's side offset): the turntable (3) turns
// about y on the foot (1); the shoulder (4) is hinged 0.05 out and 0.3585 up, the elbow (5) 0.3 and the wrist
// (2) another 0.25 further out, each turning about z (down for a positive angle); the gripper body (6) turns
// about its own x, the tool's axis, and its tool point lies 0.2335 beyond the wrist. The fingers (8 and 9)
// close along z on either side of the point (-0.006, 0.0274, 0) of the gripper body, where a welding gun's
// handle is held.
// A finger of the welding arm, centred at z: its block (vertices 1 to 8), then the five points of its gripping
// lines on its inner face (9 to 13) and its eight check points (14 to 21), numbered as a built finger's are.
void weldingArmFinger(Modeller& f, Real z)
{
    const Real y = 0.0274f, inner = z - std::copysign(0.003f, z), outer = z + std::copysign(0.003f, z);
    blockAt(f, {0.03f, 0.016f, 0.006f}, {-0.009f, y, z});
    for (Vec3 p : {Vec3{-0.016f, y + 0.005f, inner}, Vec3{-0.016f, y - 0.005f, inner}, Vec3{-0.009f, y, inner},
                   Vec3{-0.002f, y + 0.005f, inner}, Vec3{-0.002f, y - 0.005f, inner}})
        f.vertex(p);
    for (Real side : {inner, outer})
        for (Vec3 p : {Vec3{-0.023f, y + 0.007f, side}, Vec3{0.005f, y + 0.007f, side}, Vec3{-0.023f, y - 0.007f, side},
                       Vec3{0.005f, y - 0.007f, side}})
            f.vertex(p);
}

ClumpPtr weldingArm()
{
    const Real side = -0.0353f;
    Modeller m;
    m.beginClump();
    m.setClumpTag(1);
    paint(m, 0.3f, 0.3f, 0.32f);
    blockAt(m, {0.18f, 0.06f, 0.18f}, {0, 0.03f, 0});
    part(m, 3, {0, 0, 0}, [&](Modeller& turntable) {
        paint(turntable, 0.15f, 0.45f, 0.7f);
        blockAt(turntable, {0.11f, 0.26f, 0.11f}, {0, 0.19f, 0});
        blockAt(turntable, {0.09f, 0.09f, 0.06f}, {-0.05f, 0.3585f, 0.01f});
        part(turntable, 4, {-0.05f, 0.3585f, side}, [&](Modeller& upper) {
            paint(upper, 0.9f, 0.45f, 0.1f);
            blockAt(upper, {0.35f, 0.055f, 0.04f}, {-0.15f, 0, 0});
            part(upper, 5, {-0.3f, 0, 0}, [&](Modeller& fore) {
                blockAt(fore, {0.29f, 0.045f, 0.035f}, {-0.125f, 0, 0});
                part(fore, 2, {-0.25f, 0, 0}, [&](Modeller& wrist) {
                    paint(wrist, 0.2f, 0.2f, 0.22f);
                    blockAt(wrist, {0.04f, 0.05f, 0.05f}, {0, 0, 0});
                    part(wrist, 6, {-0.1635f, 0, 0}, [&](Modeller& body) {
                        paint(body, 0.15f, 0.3f, 0.7f);
                        blockAt(body, {0.14f, 0.03f, 0.04f}, {0.09f, 0, 0});
                        blockAt(body, {0.014f, 0.045f, 0.05f}, {0.013f, 0.0175f, 0});
                        paint(body, 0.75f, 0.75f, 0.78f);
                        for (auto [tag, z] : {std::pair{8, -0.003f}, std::pair{9, 0.003f}})
                            part(body, tag, {0, 0, 0}, [z = z](Modeller& finger) { weldingArmFinger(finger, z); });
                    });
                });
            });
        });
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
        {"WY1.RWX", weldingArm},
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
