// Writes the stand-in shapes of the two lathes' cells: the Zorlathe and the Kavlathe with their eight-station
// turrets and tailstocks, the chucks, the stock holders, the collet and the manual tool posts, carrying the tags
// the lathe programs and the cell simulation look for. Usage: wkav_latheshapes <output folder>
//
// Frame of both lathes: y up, the spindle's axis along x at kAxisHeight, the chuck's face towards +x. The
// carriage slides along x (the lathe's Z), the cross slide carrying the turret along y (the lathe's X), so the
// tool works on the stock from above. Every part the cell simulation poses by replacing its joint sits at the
// identity joint in the file; parts that turn about their own axis hang from an untagged carrier at that axis.
#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"
#include "gfx/shapegen/RobotShapes.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

using namespace gfx;

namespace {

constexpr Real kAxisHeight = 0.2f;     // the spindle's axis above the machine's origin
constexpr Real kNoseX = -0.1f;         // the spindle nose: the chuck body's origin
constexpr Real kTurretX = 0.07f;       // the turret's axis along x with the carriage at zero
constexpr Real kTurretLift = 0.02f;    // the turret's axis above the spindle's with the cross slide at zero
constexpr Real kTailstockX = 0.2f;     // the tailstock base's left end

struct Finish {
    Color color;
    Real opacity = 1;
};
const Finish kIron{{0.45f, 0.5f, 0.55f}};
const Finish kDarkIron{{0.22f, 0.23f, 0.25f}};
const Finish kBright{{0.78f, 0.78f, 0.8f}};
const Finish kGreen{{0.2f, 0.5f, 0.35f}};
const Finish kYellow{{0.9f, 0.75f, 0.1f}};
const Finish kRedKnob{{0.85f, 0.12f, 0.1f}};
const Finish kPane{{0.75f, 0.85f, 0.95f}, 0.3f};

void use(Modeller& m, const Finish& f)
{
    m.setSurface(0.4f, 0.6f, 0.25f);
    m.setColor(f.color.r, f.color.g, f.color.b);
    m.setOpacity(f.opacity);
}

// Solids in the open clump's frame, the modelling transform kept.
void box(Modeller& m, Vec3 size, Vec3 centre)
{
    const Matrix keep = m.modellingTransform();
    m.translate(centre);
    m.block(size);
    m.transform(keep, Combine::Replace);
}

// A capped round (or, with few sides, prismatic) solid along +x from `from`.
void roundAlongX(Modeller& m, Real length, Real radius, int sides, Vec3 from)
{
    const Matrix keep = m.modellingTransform();
    m.translate(from);
    m.rotate({0, 0, 1}, -90);
    m.cylinder(length, radius, radius, sides);
    m.disc(length, radius, sides);
    m.disc(0, -radius, sides);
    m.transform(keep, Combine::Replace);
}

// The same along +z (knobs and wheels facing the operator).
void roundAlongZ(Modeller& m, Real length, Real radius, int sides, Vec3 from)
{
    const Matrix keep = m.modellingTransform();
    m.translate(from);
    m.rotate({1, 0, 0}, 90);
    m.cylinder(length, radius, radius, sides);
    m.disc(length, radius, sides);
    m.disc(0, -radius, sides);
    m.transform(keep, Combine::Replace);
}

// A tagged child of the open clump, modelled in its own frame and placed by its joint.
Clump* child(Modeller& m, int tag, Vec3 at, const std::function<void(Modeller&)>& body)
{
    const Matrix keep = m.modellingTransform();
    m.beginChild();
    m.setClumpTag(tag);
    m.resetTransform();
    m.vertex({0, 0, 0});
    body(m);
    Clump* c = m.endChild();
    m.transform(keep, Combine::Replace);
    if (c) c->setJoint(Matrix::translation(at));
    return c;
}

// Three jaws round the axis, each a block whose inner face is at its origin, reaching out from there along its
// direction (0, 240 and 120 degrees from +y), over the x range where the stock is held.
void jaws(Modeller& m, Real fromX, Real length, Real travel)
{
    const int tags[] = {201, 202, 203};
    const Real angles[] = {0, 240, 120};
    for (int k = 0; k < 3; ++k) {
        const Real a = angles[k] * 0.0174533f;
        const Vec3 dir{0, std::cos(a), std::sin(a)};
        child(m, tags[k], dir * travel, [&](Modeller& m) {
            use(m, kBright);
            const Matrix keep = m.modellingTransform();
            m.rotate({1, 0, 0}, angles[k]);
            box(m, {length, 0.012f, 0.01f}, {fromX + length / 2, 0.006f, 0});
            // A robot cell's clamp looks from jaw 201's vertex 23 to jaw 202's: just in front of their faces.
            robotshapes::sightVertex(m, 23, {fromX + length * 0.93f, -0.0005f, 0});
            m.transform(keep, Combine::Replace);
        });
    }
}

// A chuck body along +x from its origin (the stock's offset is where its face ends), with or without jaws.
ClumpPtr chuck(Real depth, Real radius, const Finish& finish, bool withJaws)
{
    Modeller m;
    m.beginClump();
    m.setClumpTag(200);
    use(m, finish);
    m.vertex({0, 0, 0});
    roundAlongX(m, depth, radius, 24, {0, 0, 0});
    if (withJaws) jaws(m, depth, 0.015f, 0.03f);
    return m.endClump();
}

// A 5C collet holder: a slim nose that reaches forward from the spindle, no jaws.
ClumpPtr collet()
{
    Modeller m;
    m.beginClump();
    m.setClumpTag(200);
    use(m, kBright);
    m.vertex({0, 0, 0});
    roundAlongX(m, 0.01f, 0.03f, 24, {-0.06f, 0, 0});
    roundAlongX(m, 0.05f, 0.016f, 24, {-0.05f, 0, 0});
    return m.endClump();
}

// Tags that differ between the two lathes.
struct LatheTags {
    int carriage, crossSlide;        // moved along x and y by the first and second axis values
    int turretMount;                 // Zorlathe 76 (moved by "TTPos"); the Kavlathe's turret sits on its slide
    int tailstockBase, tailstockQuill;
    int shield;                      // the click target that opens the shield
};

// The turret on its mount: the eight stations turn with it about x; each station's holder points along +y of
// its own frame, so the station the turret has turned down reaches towards the stock. `slideOrigin`: the height
// of the cross slide's frame.
// `toolBlocks`: the Kavlathe's odd stations 101, 103, 105 and 107 carry a holder (121 + p) and a tool (111 + p)
// until the program builds its own tools, held in the station so that they turn with the turret.
void turret(Modeller& m, Real slideOrigin, bool toolBlocks)
{
    child(m, 0, {0, kAxisHeight + kTurretLift - slideOrigin, 0}, [toolBlocks](Modeller& m) {
        child(m, 100, {0, 0, 0}, [toolBlocks](Modeller& m) {
            use(m, kDarkIron);
            roundAlongX(m, 0.03f, 0.011f, 8, {-0.015f, 0, 0});
            for (int n = 0; n < 8; ++n)
                child(m, 101 + n, {0, 0, 0}, [n, toolBlocks](Modeller& m) {
                    use(m, kIron);
                    box(m, {0.012f, 0.006f, 0.012f}, {0, 0.009f, 0});
                    if (!toolBlocks || n % 2) return;
                    child(m, 121 + n, {0, 0, 0}, [](Modeller& m) {
                        use(m, kDarkIron);
                        box(m, {0.008f, 0.008f, 0.008f}, {0, 0.016f, 0});
                    });
                    child(m, 111 + n, {0, 0, 0}, [](Modeller& m) {
                        use(m, kYellow);
                        box(m, {0.006f, 0.012f, 0.002f}, {0, 0.026f, 0});
                    });
                });
        });
    });
}

// The manual tool post: a block turning about y with two tool positions (101, 102) and their second holder
// parts (131, 132) on opposite faces, and four more pieces of the post: exactly eight parts under it.
// The manual tool post (tag 100) with its two tool positions (holders 101 and 102, their second parts 131 and
// 132). The lathe program stands a tool in a holder a fixed height above the post's origin along z (the
// Zorlathe 12.5 mm over a post set 10.74 mm up, the Kavlathe its tools on the holder's plane over a post set
// 15.8 mm up); `lower` takes the holders and everything round them down by that much, so that the cutting face of
// a tool in the first position (and the second, where it is not turned over) passes through the spindle's axis
// and turns the radius the cross slide sets. Lower or higher, the tool would only reach the stock's surface
// where its circle dips to the tool's plane, and could never turn it below that.
ClumpPtr toolPost(Real lower)
{
    Modeller m;
    m.beginClump();
    m.setClumpTag(100);
    m.vertex({0, 0, 0});
    use(m, kDarkIron);
    box(m, {0.03f, 0.012f, 0.03f}, {0, -0.006f, -lower});
    const int positions[] = {101, 102};
    for (int p = 0; p < 2; ++p) {
        const Real side = p == 0 ? 1.0f : -1.0f;
        child(m, positions[p], {0, 0, -lower}, [side](Modeller& m) {
            use(m, kIron);
            box(m, {0.024f, 0.004f, 0.01f}, {-0.012f, side * 0.016f, 0.0125f});
        });
        child(m, 131 + p, {0, 0, -lower}, [side](Modeller& m) {
            use(m, kBright);
            box(m, {0.006f, 0.006f, 0.006f}, {0.008f, side * 0.012f, 0.0125f});
        });
    }
    for (int k = 0; k < 4; ++k)
        child(m, 141 + k, {0, 0, -lower}, [k](Modeller& m) {
            use(m, kBright);
            const Real x = (k & 1) ? 0.01f : -0.01f, z = (k & 2) ? 0.01f : -0.01f;
            roundAlongZ(m, 0.004f, 0.003f, 8, {x, 0.002f, z - 0.002f});
        });
    return m.endClump();
}

// The tool's cutting face stands 1 mm in front of its holder's plane (the tool is a prism 2 mm thick).
constexpr Real kToolFace = 0.001f;
ClumpPtr zorlatheToolPost() { return toolPost(0.01074f + 0.0125f + kToolFace); }
ClumpPtr kavlatheToolPost() { return toolPost(0.0158f + kToolFace); }

// The Kavlathe's shield opener: an air cylinder standing on the bed beside the door's right post, its rod
// reaching up to a bracket under the door's rail. The shield setting switches these nine parts off together
// with the door when the shield is opened by hand, so each is a piece of the one assembly.
void shieldOpener(Modeller& m)
{
    constexpr Real x = 0.218f, z = 0.075f;  // beside the right post of the door as it hangs tilted back
    const struct {
        int tag;
        const Finish& finish;
        Vec3 size, centre;
    } pieces[] = {
        {45, kBright, {0.018f, 0.11f, 0.018f}, {x, 0.145f, z}},            // cylinder barrel
        {46, kBright, {0.005f, 0.12f, 0.005f}, {x, 0.26f, z}},             // piston rod
        {47, kDarkIron, {0.026f, 0.008f, 0.026f}, {x, 0.084f, z}},         // foot on the bed
        {48, kDarkIron, {0.022f, 0.006f, 0.022f}, {x, 0.2f, z}},           // barrel's top cap
        {49, kDarkIron, {0.022f, 0.006f, 0.022f}, {x, 0.091f, z}},         // barrel's bottom cap
        {50, kYellow, {0.006f, 0.006f, 0.006f}, {x, 0.19f, z + 0.011f}},   // upper air port
        {51, kYellow, {0.006f, 0.006f, 0.006f}, {x, 0.102f, z + 0.011f}},  // lower air port
        {53, kDarkIron, {0.012f, 0.012f, 0.012f}, {x, 0.322f, z}},         // rod end clevis
        {54, kDarkIron, {0.022f, 0.006f, 0.032f}, {x - 0.008f, 0.331f, z - 0.012f}},  // bracket to the rail
    };
    for (const auto& p : pieces) {
        child(m, p.tag, {0, 0, 0}, [&p](Modeller& m) {
            use(m, p.finish);
            box(m, p.size, p.centre);
        });
    }
}

// One lathe. `kav` adds the Kavlathe's own parts: the door of the plain cell (60 to 63), the way covers (66,
// 67), the shield pieces the shield setting switches off, the tailstock's guard (55) and the turret's covers.
ClumpPtr lathe(const LatheTags& t, bool kav)
{
    Modeller m;
    m.beginClump();
    m.setClumpTag(1);
    m.vertex({0, 0, 0});
    use(m, kav ? kGreen : kIron);
    box(m, {0.62f, 0.08f, 0.2f}, {0.04f, 0.04f, 0});              // bed
    box(m, {0.14f, 0.15f, 0.16f}, {kNoseX - 0.07f, 0.155f, 0});  // headstock
    use(m, kDarkIron);
    for (Real z : {-0.06f, 0.06f}) box(m, {0.6f, 0.006f, 0.02f}, {0.05f, 0.083f, z});  // ways
    child(m, 20, {kNoseX - 0.1f, 0.2f, 0.08f}, [](Modeller& m) {  // speed knob
        use(m, kYellow);
        roundAlongZ(m, 0.012f, 0.014f, 16, {0, 0, 0});
        box(m, {0.004f, 0.012f, 0.004f}, {0, 0.008f, 0.014f});
    });
    child(m, 22, {kNoseX - 0.04f, 0.2f, 0.08f}, [](Modeller& m) {  // push button
        use(m, kRedKnob);
        roundAlongZ(m, 0.01f, 0.01f, 16, {0, 0, 0});
    });
    child(m, kav ? 64 : 50, {kNoseX - 0.07f, 0.25f, 0.06f}, [](Modeller& m) {  // control panel
        use(m, kDarkIron);
        box(m, {0.12f, 0.06f, 0.01f}, {0, 0.03f, 0});
    });
    // The spindle: the chuck body turns about the axis, the machine's own chuck (200) with its jaws on it.
    child(m, 0, {kNoseX, kAxisHeight, 0}, [](Modeller& m) {
        child(m, 4, {0, 0, 0}, [](Modeller& m) {
            use(m, kDarkIron);
            roundAlongX(m, 0.023f, 0.032f, 24, {0, 0, 0});
            box(m, {0.02f, 0.006f, 0.006f}, {0.01f, 0.033f, 0});  // a mark that shows the chuck turning
            child(m, 200, {0.023f, 0, 0}, [](Modeller& m) {
                use(m, kBright);
                roundAlongX(m, 0.03f, 0.04f, 24, {0, 0, 0});
                jaws(m, 0.03f, 0.015f, 0.03f);
                for (int k = 0; k < 3; ++k)
                    child(m, 34 + k, {0, 0, 0}, [k](Modeller& m) {  // the chuck key's sockets
                        use(m, kDarkIron);
                        const Real a = Real(k) * 2.0944f;
                        box(m, {0.004f, 0.005f, 0.005f}, {0.03f, 0.034f * std::cos(a), 0.034f * std::sin(a)});
                    });
            });
        });
    });
    // Carriage, cross slide and turret. The carriage's origin is its reference point under the turret, the
    // tailstock base's origin its left end: the cell simulation measures the carriage's distance to the tailstock
    // between the two.
    child(m, 0, {kTurretX, 0, 0}, [&](Modeller& m) {
        child(m, t.carriage, {0, 0, 0}, [&](Modeller& m) {
            use(m, kIron);
            box(m, {0.1f, 0.02f, 0.18f}, {0, 0.096f, 0});
            // The cross slide's origin is where the manual tool post stands on it (the lathe program places the
            // post relative to it); its parts are modelled from there.
            const Real origin = kav ? kAxisHeight + 0.03f : 0.265f;
            child(m, 0, {0, origin, 0}, [&](Modeller& m) {
            child(m, t.crossSlide, {0, 0, 0}, [&](Modeller& m) {
                use(m, kav ? kGreen : kIron);
                box(m, {0.06f, 0.16f, 0.03f}, {0, 0.18f - origin, -0.075f});   // column behind the axis
                box(m, {0.04f, 0.02f, 0.06f}, {0, 0.26f - origin, -0.045f});   // arm over the axis
                if (t.turretMount) {
                    child(m, t.turretMount, {0, 0, 0}, [origin](Modeller& m) {
                        use(m, kDarkIron);
                        box(m, {0.02f, 0.03f, 0.02f}, {0, kAxisHeight + kTurretLift + 0.03f - origin, -0.02f});
                        for (int k = 0; k < 4; ++k)
                            child(m, 77 + k, {0, 0, 0}, [k, origin](Modeller& m) {  // the index motor's housing
                                use(m, kIron);
                                box(m, {0.01f, 0.01f, 0.01f},
                                    {0.02f, kAxisHeight + kTurretLift + 0.02f - origin + 0.012f * Real(k % 2),
                                     -0.02f - 0.012f * Real(k / 2)});
                            });
                        turret(m, origin, false);
                    });
                } else {
                    turret(m, origin, true);
                    for (int tag : {19, 24, 25, 26})
                        child(m, tag, {0, 0, 0}, [tag, origin](Modeller& m) {  // the turret's covers
                            use(m, kIron);
                            box(m, {0.01f, 0.01f, 0.01f},
                                {0.022f, kAxisHeight + kTurretLift + 0.02f - origin + 0.003f * Real(tag - 19), -0.02f});
                        });
                }
            });
            });
        });
    });
    // Tailstock: base on the bed, the quill sliding out of it towards the chuck.
    child(m, 0, {kTailstockX, 0, 0}, [&](Modeller& m) {
        child(m, t.tailstockBase, {0, 0, 0}, [&](Modeller& m) {
            use(m, kav ? kGreen : kIron);
            box(m, {0.08f, 0.1f, 0.1f}, {0.04f, 0.14f, 0});
            child(m, t.tailstockQuill, {0, 0, 0}, [](Modeller& m) {
                use(m, kBright);
                roundAlongX(m, 0.05f, 0.01f, 16, {-0.01f, kAxisHeight, 0});
            });
            const int extra[] = {62, 63, 64, 66};
            for (int k = 0; k < (kav ? 0 : 4); ++k)
                child(m, extra[k], {0, 0, 0}, [k](Modeller& m) {  // clamp lever, hand wheel, lock
                    use(m, kDarkIron);
                    roundAlongX(m, 0.01f, 0.008f + 0.004f * Real(k), 12, {0.08f + 0.01f * Real(k), kAxisHeight, 0});
                });
            if (kav)
                for (int tag : {71, 72, 73, 74, 75, 77, 78, 79, 80})
                    child(m, tag, {0, 0, 0}, [tag](Modeller& m) {
                        use(m, kDarkIron);
                        box(m, {0.006f, 0.006f, 0.006f}, {0.082f, 0.1f + 0.008f * Real(tag - 70), 0.04f});
                    });
        });
    });
    if (kav) {
        child(m, 55, {0, 0, 0}, [](Modeller& m) {  // the tailstock's guard
            use(m, kIron);
            box(m, {0.1f, 0.004f, 0.1f}, {kTailstockX + 0.04f, 0.092f, 0});
        });
        // Way covers: plates over the ways on both sides of the carriage. The cell simulation stretches each
        // along its own z by its length in millimetres and shifts it by half that length (66 towards -z, 67
        // towards +z), so each is modelled one millimetre deep about its origin, and hangs from a carrier turned
        // so that its z runs along the bed. The carrier sits at the cover's fixed end: 67 from inside the
        // headstock to the carriage's middle (310 mm with the carriage at zero), 66 from 41.25 mm beyond a
        // point just inside the carriage's right edge; the moving ends stay under the carriage as it travels.
        for (int tag : {66, 67}) {
            const Real fixedEnd = tag == 66 ? kTurretX + 0.045f + 0.04125f : kTurretX - 0.31f;
            Clump* carrier = child(m, 0, {0, 0, 0}, [tag](Modeller& m) {
                child(m, tag, {0, 0, 0}, [](Modeller& m) {
                    use(m, kIron);
                    box(m, {0.15f, 0.003f, 0.001f}, {0, 0.0875f, 0});
                });
            });
            if (carrier) carrier->setJoint(Matrix::rotation({0, 1, 0}, 90) * Matrix::translation({fixedEnd, 0, 0}));
        }
        // The door of the plain cell: frame 60 tilting, the panel 61 sliding, two flaps 62 and 63.
        child(m, 60, {0, 0, 0}, [](Modeller& m) {
            use(m, kIron);
            box(m, {0.3f, 0.01f, 0.01f}, {0.05f, 0.32f, 0.12f});
            // The panel slides down to close (the pose lowers it by its y joint): it hangs from a frame turned
            // half round x, in front of the chuck when closed and above the rail when open.
            Clump* slideway = child(m, 0, {0, 0, 0}, [](Modeller& m) {
                child(m, 61, {0, 0, 0}, [](Modeller& m) {
                    use(m, kPane);
                    box(m, {0.28f, 0.12f, 0.004f}, {0.05f, -0.37f, -0.12f});
                });
            });
            if (slideway) slideway->setJoint(Matrix::rotation({1, 0, 0}, 180));
            for (int k = 0; k < 2; ++k)
                child(m, 62 + k, {0, 0, 0}, [k](Modeller& m) {
                    use(m, kIron);
                    box(m, {0.01f, 0.1f, 0.01f}, {k ? 0.2f : -0.1f, 0.25f, 0.12f});
                });
        });
        child(m, t.shield, {0, 0, 0}, [](Modeller& m) {  // the shield's handle: the click target
            use(m, kRedKnob);
            box(m, {0.03f, 0.008f, 0.008f}, {0.05f, 0.2f, 0.128f});
        });
        shieldOpener(m);
    } else {
        // The shield: a pane in front of the work, hinged along x.
        child(m, t.shield, {0, 0, 0}, [](Modeller& m) {
            use(m, kPane);
            box(m, {0.3f, 0.14f, 0.004f}, {0.05f, 0.25f, 0.12f});
        });
    }
    return m.endClump();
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
        {"ZORLATHE.RWX", [] { return lathe({2, 3, 76, 61, 65, 18}, false); }},
        {"KAVLATHE.RWX", [] { return lathe({3, 2, 0, 70, 76, 65}, true); }},
        {"ZorlatheAirChuck.rwx", [] { return chuck(0.052f, 0.045f, kBright, true); }},
        {"ZorlatheFullChuck.rwx", [] { return chuck(0.052f, 0.045f, kIron, true); }},
        {"ZorlatheCompactChuck.rwx", [] { return chuck(0.027f, 0.035f, kIron, true); }},
        {"KvlManualChuck.rwx", [] { return chuck(0.06f, 0.045f, kIron, true); }},
        {"Kvl5cCollet.rwx", collet},
        {"ZorlatheManualTool.rwx", zorlatheToolPost},
        {"KvlManualTool.rwx", kavlatheToolPost},
    };
    int failed = 0;
    for (const auto& s : shapes) {
        ClumpPtr c = s.make();
        if (!c || !writeShape(dir + s.name, *c)) {
            std::fprintf(stderr, "cannot write %s\n", s.name);
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
