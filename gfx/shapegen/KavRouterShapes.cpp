// Writes the stand-in shapes of the Kavmill's and the Pelrouter's cells: the two machines, their tables for the
// fixture set-up's previews, the Kavmill's tool-changer carousel and station holder, its manual vise and clamping
// kit, the step-clamp kit (clamps, blocks, nuts), the router's grip clamp and the car jig, with the tags the
// control programs and the cell simulation look for. Usage: wkav_shapegen_kavrouter <output folder>
//
// Each machine is built in one frame: parts that the cell moves sit at the identity joint, and the fixed offsets
// (the table under the spindle) are chosen so that a new machine's stock lies under the tool where the
// verification draws it: with the 1 inch reference tool in the spindle its tip stands on the stock's front left
// top corner at X 1.5, Y -3, Z -4.1 inches.
#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <cstdio>
#include <functional>
#include <string>

using namespace gfx;

namespace {

constexpr Color kIron{0.5f, 0.55f, 0.6f}, kBlack{0.18f, 0.18f, 0.2f}, kBright{0.78f, 0.78f, 0.8f};
constexpr Color kGreen{0.2f, 0.5f, 0.35f}, kYellow{0.9f, 0.75f, 0.1f}, kBlueMark{0.15f, 0.3f, 0.75f};
constexpr Color kWood{0.7f, 0.55f, 0.35f}, kRed{0.8f, 0.12f, 0.1f}, kGlassTint{0.8f, 0.85f, 0.9f};

// A shape under construction: boxes and upright cylinders in the frame of the part being built, and tagged
// parts placed by their joints.
class ShapeWriter {
public:
    explicit ShapeWriter(int tag = 0)
    {
        m_.beginClump();
        if (tag) m_.setClumpTag(tag);
        m_.vertex({0, 0, 0});
    }
    ShapeWriter& colour(Color c, Real opacity = 1)
    {
        m_.setColor(c.r, c.g, c.b);
        m_.setSurface(0.4f, 0.6f, 0.25f);
        m_.setOpacity(opacity);
        return *this;
    }
    // An axis-aligned box between two corners.
    ShapeWriter& box(Vec3 a, Vec3 b)
    {
        const Matrix keep = m_.modellingTransform();
        m_.translate((a + b) * 0.5f);
        m_.block({std::abs(b.x - a.x), std::abs(b.y - a.y), std::abs(b.z - a.z)});
        m_.transform(keep, Combine::Replace);
        return *this;
    }
    // A capped cylinder (or cone) standing on `foot`.
    ShapeWriter& post(Vec3 foot, Real height, Real bottom, Real top = -1)
    {
        if (top < 0) top = bottom;
        const Matrix keep = m_.modellingTransform();
        m_.translate(foot);
        m_.cylinder(height, bottom, top, 16);
        if (top > 0) m_.disc(height, top, 16);
        m_.disc(0, -bottom, 16);
        m_.transform(keep, Combine::Replace);
        return *this;
    }
    // An upright tube open at both ends (a wall without caps) standing on `foot`.
    ShapeWriter& tube(Vec3 foot, Real height, Real radius)
    {
        const Matrix keep = m_.modellingTransform();
        m_.translate(foot);
        m_.cylinder(height, radius, radius, 16);
        m_.transform(keep, Combine::Replace);
        return *this;
    }
    // A tagged part at `at`, built in its own frame.
    Clump* part(int tag, Vec3 at, const std::function<void(ShapeWriter&)>& body)
    {
        const Matrix keep = m_.modellingTransform();
        m_.beginChild();
        if (tag) m_.setClumpTag(tag);
        m_.resetTransform();
        m_.vertex({0, 0, 0});
        body(*this);
        Clump* c = m_.endChild();
        m_.transform(keep, Combine::Replace);
        if (c) c->setJoint(Matrix::translation(at));
        return c;
    }
    ClumpPtr done() { return m_.endClump(); }

private:
    Modeller m_;
};

// --- The Kavmill ---------------------------------------------------------------------------------------------
// Model frame: the spindle's axis at x = 0, z = 0.1155 of the head (7). The table (12) hangs on the carriage
// (14, along x) on the saddle (13, along z) at this offset; its top is 0.2245 above its origin, position 0 of
// the table at x = -0.079375 and its middle line at z = 0.219 in its own frame.
constexpr Vec3 kKavTableOffset{0.117475f, 0.04406f, -0.0527f};

ClumpPtr kavmill()
{
    ShapeWriter s(2);  // base: bed, column and the controls
    s.colour(kIron).box({-0.2f, 0, -0.32f}, {0.62f, 0.16f, 0.42f});
    s.box({-0.13f, 0.16f, -0.32f}, {0.13f, 0.95f, -0.12f});  // column
    s.colour(kBlack).box({0.66f, 0.0f, 0.2f}, {0.8f, 0.22f, 0.36f});  // control box
    s.part(22, {0.73f, 0.22f, 0.28f}, [](ShapeWriter& b) { b.colour(kRed).post({0, 0, 0}, 0.012f, 0.012f); });
    // The two-position part: a lever (24) in its housing (23) on the control box's front.
    s.part(23, {0.73f, 0.14f, 0.36f}, [](ShapeWriter& h) {
        h.colour(kBlack).box({-0.02f, -0.02f, 0}, {0.02f, 0.02f, 0.01f});
        h.part(24, {0, 0, 0.01f}, [](ShapeWriter& l) { l.colour(kYellow).box({-0.004f, 0, 0}, {0.004f, 0.05f, 0.01f}); });
    });
    // Way covers: plates scaled to their length in millimetres by the cell (61, 62 along z, 63, 64 along y).
    for (int tag : {61, 62})
        s.part(tag, {0.28f, 0.165f, tag == 61 ? 0.0f : 0.33f}, [](ShapeWriter& c) {
            c.colour(kBlack).box({-0.16f, -0.002f, -0.0005f}, {0.16f, 0.002f, 0.0005f});
        });
    for (int tag : {63, 64})
        s.part(tag, {0, tag == 63 ? 0.5f : 0.58f, -0.118f}, [](ShapeWriter& c) {
            c.colour(kBlack).box({-0.09f, -0.0005f, -0.002f}, {0.09f, 0.0005f, 0.002f});
        });
    // Parts the program's plain cell does without, and the parts the cell hides.
    s.part(180, {0.5f, 0.16f, -0.25f}, [](ShapeWriter& p) { p.colour(kGreen).box({0, 0, 0}, {0.08f, 0.03f, 0.08f}); });
    for (int tag : {71, 81, 91})
        s.part(tag, {-0.18f, 0.16f + 0.02f * Real(tag / 10 - 7), 0.3f},
               [](ShapeWriter& p) { p.colour(kYellow).box({0, 0, 0}, {0.03f, 0.015f, 0.03f}); });

    s.part(13, {0, 0, 0}, [](ShapeWriter& saddle) {
        saddle.colour(kIron).box({0.1f, 0.16f, -0.02f}, {0.46f, 0.2f, 0.3f});
        saddle.part(14, {0, 0, 0}, [](ShapeWriter& carriage) {
            carriage.colour(kIron).box({0.02f, 0.2f, 0.1f}, {0.56f, 0.235f, 0.23f});
            carriage.part(12, kKavTableOffset, [](ShapeWriter& table) {
                table.colour(kIron).box({-0.16f, 0.19f, 0.14f}, {0.46f, 0.2165f, 0.298f});
                table.colour(kBlack);
                for (Real z : {0.165f, 0.219f, 0.273f}) table.box({-0.16f, 0.2165f, z - 0.008f}, {0.46f, 0.2245f, z + 0.008f});
                table.colour(kIron);
                for (Real z : {0.14f, 0.192f, 0.246f}) table.box({-0.16f, 0.2165f, z + 0.003f}, {0.46f, 0.2245f, z + 0.019f});
                table.box({-0.16f, 0.2165f, 0.281f}, {0.46f, 0.2245f, 0.298f});
            });
        });
    });
    // The head rides on the column. Its spindle nose is a sleeve open below, where the holder seats: the cut's
    // probes, which look up from the holder's bottom (0.4985) to 0.049 above it round the tool's axis when the
    // spindle holds no tool, see nothing of the head there (its box begins at 0.55).
    s.part(7, {0, 0, 0}, [](ShapeWriter& head) {
        head.colour(kIron).box({-0.08f, 0.55f, -0.12f}, {0.08f, 0.72f, 0.17f});
        head.colour(kBright).tube({0, 0.52f, 0.1155f}, 0.03f, 0.038f);
        head.colour(kBlack).post({0, 0.72f, 0.03f}, 0.12f, 0.055f);
    });
    // The door: a see-through panel hinged along x at the top of the front.
    s.part(0, {0.2f, 0.8f, 0.44f}, [](ShapeWriter& hinge) {
        hinge.part(18, {0, 0, 0}, [](ShapeWriter& door) {
            door.colour(kGlassTint, 0.25f).box({-0.42f, -0.5f, 0}, {0.42f, 0, 0.004f});
            door.colour(kBlack).box({-0.1f, -0.48f, 0.004f}, {0.1f, -0.466f, 0.018f});
        });
    });
    return s.done();
}

// The Kavmill's table alone for the step clamps' preview: top 0.03175 above the origin, position 0 of the table
// at x = -0.24765, the slots at z = -0.054, 0 and 0.054.
ClumpPtr kavmillTable()
{
    ShapeWriter s;
    s.colour(kIron).box({-0.27f, 0, -0.079f}, {0.27f, 0.03175f, 0.079f});
    s.colour(kBlack);
    for (Real z : {-0.054f, 0.0f, 0.054f}) s.box({-0.27f, 0.03175f, z - 0.008f}, {0.27f, 0.0319f, z + 0.008f});
    return s.done();
}

// The carousel standing on the table: stations 301 to 304 (the holders sit at (x_k, 0.1085, -0.0605) of their
// station) and the sensor points 311 to 314, which the spindle's marker meets when a holder is in the spindle.
// Everything stands 0.0224 towards +z of the carousel's place, so that at the Y offset 0 the holders' seats lie at
// Y -0.5 inch of the machine: the saddle's travel (Y -6 to 0) reaches them at every Y offset the set-up allows
// (-0.5 to 0.5 inch), and the base stays on the table. The black rail stands behind the stations: under a seat
// there is room for the tool that hangs from its holder down to the base, 0.0885 below the seat.
ClumpPtr atcCarousel()
{
    constexpr Real f = 0.0224f;
    ShapeWriter s;
    s.colour(kGreen).box({-0.08f, 0, -0.1f + f}, {0.08f, 0.02f, -0.02f + f});
    s.box({-0.02f, 0.02f, -0.1f + f}, {0.02f, 0.095f, -0.07f + f});
    s.colour(kBlack).box({-0.08f, 0.095f, -0.085f + f}, {0.08f, 0.1f, -0.068f + f});
    constexpr Real x[4] = {-0.0555f, -0.0185f, 0.0185f, 0.0555f};
    for (int k = 1; k <= 4; ++k) {
        s.part(300 + k, {0, 0, f}, [&](ShapeWriter& st) {
            st.colour(kBright).box({x[k - 1] - 0.012f, 0.1f, -0.075f}, {x[k - 1] + 0.012f, 0.104f, -0.046f});
        });
        s.part(310 + k, {x[k - 1] + 0.0405f, 0.16805f, -0.0535f + f}, [](ShapeWriter&) {});  // its vertex 1 is its origin
    }
    return s.done();
}

// A station holder: flange and taper above its origin, where the tool's anchor is.
ClumpPtr atcHolder()
{
    ShapeWriter s;
    s.colour(kBright).post({0, 0, 0}, 0.016f, 0.021f);
    s.colour(kBlack).post({0, 0.016f, 0}, 0.005f, 0.035f);
    s.colour(kBright).post({0, 0.021f, 0}, 0.04f, 0.02f, 0.012f);
    return s.done();
}

// The manual vise: bed 0.0287 up, the fixed jaw's face at z = -0.0295; jaw 201 and handle 202 close by the joint
// (-w, 0, 0) on a stock w wide (their carrier turns -x into +z). It stands on a base plate 0.016 high (x -0.085 to
// 0.085, z -0.085 to 0.155) that reaches 0.025 beyond the body all round, where the hold-down clamps press.
ClumpPtr kavmillManualVise()
{
    ShapeWriter s;
    s.colour(kBlueMark).box({-0.085f, 0, -0.085f}, {0.085f, 0.016f, 0.155f});
    s.box({-0.06f, 0.016f, -0.06f}, {0.06f, 0.0287f, 0.13f});
    s.colour(kBright).box({-0.06f, 0.0287f, -0.06f}, {0.06f, 0.065f, -0.0295f});
    Clump* carrier = s.part(0, {0, 0, -0.0295f}, [](ShapeWriter& c) {
        c.part(201, {0, 0, 0}, [](ShapeWriter& jaw) { jaw.colour(kBright).box({-0.02f, 0.0287f, -0.06f}, {0, 0.065f, 0.06f}); });
        c.part(202, {0, 0, 0}, [](ShapeWriter& handle) { handle.colour(kBlack).box({-0.16f, 0.04f, -0.005f}, {-0.02f, 0.05f, 0.005f}); });
    });
    if (carrier) {
        carrier->setJoint(Matrix::rotation({0, 1, 0}, 90));
        carrier->transformJoint(Matrix::translation({0, 0, -0.0295f}), Combine::Postcat);
    }
    return s.done();
}

// The low profile clamping kit: three clamps 210, 220, 230 and the jaw 202, 12 mm high, bolted to the table round
// the stock, which stands on the table between them (its middle at the kit's origin); nothing of the kit lies
// under the stock.
ClumpPtr clampingKit()
{
    ShapeWriter s;
    for (int k = 0; k < 3; ++k)
        s.part(210 + 10 * k, {0, 0, 0}, [k](ShapeWriter& c) {
            const Real z = -0.05f + 0.05f * Real(k);
            c.colour(kBright).box({-0.015f, 0, z - 0.008f}, {0.0f, 0.012f, z + 0.008f});
        });
    s.part(202, {0, 0, 0}, [](ShapeWriter& jaw) { jaw.colour(kBright).box({0, 0, -0.006f}, {0.18f, 0.012f, 0}); });
    return s.done();
}

// A step clamp of the kit: a slotted bar L long, its heel at the origin (where it rests on a step of the block)
// and its nose at x = L, over the work; the builders turn it about the heel by its tilt. The stud passes through
// the slot, which runs from T to L - N from the heel.
ClumpPtr stepClamp(Real length, Real thickness, Real slotNear, Real slotFar)
{
    ShapeWriter s;
    s.colour(kBright).box({0, 0, -0.01f}, {length, thickness, 0.01f});
    s.colour(kBlack).box({slotFar, thickness, -0.003f}, {length - slotNear, thickness + 0.0005f, 0.003f});
    return s.done();
}

// A step block: steps of 0.0027 rising by 0.0017 towards -x, C high.
ClumpPtr stepBlock(Real height)
{
    ShapeWriter s;
    s.colour(kYellow);
    const int steps = int(height / 0.0027f);
    for (int i = 0; i < steps; ++i) s.box({-0.0017f * Real(i + 1) - 0.006f, 0, -0.01f}, {-0.0017f * Real(i), 0.0027f * Real(i + 1), 0.01f});
    return s.done();
}

ClumpPtr teeNut()
{
    ShapeWriter s;
    s.colour(kBlack).box({-0.012f, -0.016f, -0.007f}, {0.012f, -0.008f, 0.007f});
    return s.done();
}

ClumpPtr clampingNut()
{
    ShapeWriter s;
    s.colour(kBright).post({0, 0, 0}, 0.004f, 0.009f).post({0, 0.004f, 0}, 0.008f, 0.007f);
    return s.done();
}

// --- The Pelrouter -------------------------------------------------------------------------------------------
// Model frame: the spindle's axis at x = z = 0 at home; the gantry (1) runs along z, the carriage (2) along x
// on it and the head (3) along y; the table (4) sits on the base (10) at this offset, its top 0.00635 below its
// origin's place for the fixture, position (0, 0) of the stock at (-0.404876, -0.303276).
constexpr Vec3 kRouterTableOffset{0.328676f, 0.1f, 0.341376f};
constexpr Real kRouterMountY = 0.27399f;  // the tool's mount over the model's floor

ClumpPtr pelrouter()
{
    ShapeWriter s(10);
    s.colour(kIron).box({-0.15f, 0, -0.1f}, {0.82f, 0.07f, 0.75f});
    s.part(4, kRouterTableOffset, [](ShapeWriter& table) {
        table.colour(kWood).box({-0.43f, -0.03f, -0.33f}, {0.43f, 0.00635f, 0.33f});
    });
    s.part(1, {0, 0, 0}, [](ShapeWriter& gantry) {
        gantry.colour(kIron);
        for (Real x : {-0.12f, 0.8f}) gantry.box({x - 0.03f, 0.07f, -0.06f}, {x + 0.03f, 0.45f, 0.02f});
        gantry.box({-0.15f, 0.4f, -0.07f}, {0.83f, 0.46f, -0.03f});
        gantry.part(2, {0, 0, 0}, [](ShapeWriter& carriage) {
            carriage.colour(kBlack).box({-0.05f, 0.36f, -0.03f}, {0.05f, 0.48f, 0.0f});
            carriage.part(3, {0, 0, 0}, [](ShapeWriter& head) {
                head.colour(kBright).post({0, kRouterMountY + 0.05f, 0}, 0.12f, 0.03f);
                head.part(100, {0, 0, 0}, [](ShapeWriter& spindle) {
                    spindle.colour(kBlack).post({0, kRouterMountY, 0}, 0.05f, 0.012f, 0.02f);
                    spindle.part(111, {0, kRouterMountY, 0}, [](ShapeWriter&) {});
                });
            });
        });
    });
    // The hood over the table, hinged along y at its left edge.
    s.part(0, {-0.14f, 0.07f, 0.74f}, [](ShapeWriter& hinge) {
        hinge.part(18, {0, 0, 0}, [](ShapeWriter& hood) {
            hood.colour(kGlassTint, 0.2f).box({0, 0, -0.004f}, {0.95f, 0.5f, 0});
        });
    });
    return s.done();
}

// The router's table alone for the clamps' preview: its top (150) carries the stock, and the 49 mounting places
// (101 to 149, seven rows of seven) are marks whose origins the dialog reads. The dialog stores a place's origin
// from the table's own origin, and the cell stands a clamp 0.020447 further along x from where it stores it: the
// top's origin lies that much the other way, so that a clamp stands in the cell where the preview showed it
// against the stock (the top's own box is the cell's table, as the stock sees it).
constexpr Real kRouterPlaceOffset = 0.020447f;

ClumpPtr pelrouterTable()
{
    ShapeWriter s;
    s.part(150, {-kRouterPlaceOffset, 0, 0},
           [](ShapeWriter& top) { top.colour(kWood).box({-0.43f, -0.03f, -0.33f}, {0.43f, 0.00635f, 0.33f}); });
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 7; ++column) {
            const Vec3 at{-0.36f + 0.12f * Real(column), 0, -0.27f + 0.09f * Real(row)};
            s.part(101 + row * 7 + column, at, [](ShapeWriter& mark) { mark.colour(kBlueMark).post({0, 0, 0}, 0.004f, 0.008f); });
        }
    return s.done();
}

// The grip clamp, reaching along +x from its mounting place: the body 252 behind the place, the handle 253 on
// its top, the two arms 254 and 255 hinged at the body's front foot, and the pad 258 between them. The builders
// replace the joints of these parts (the arms turned up by the angle whose sine is the stock's height over 0.056,
// the arms' length, the handle back as far, the pad slid out by half the height), so each hangs from an untagged
// carrier at its hinge or its place of rest (every part's own first vertex is its origin, which the clamps' checks
// see too). The arms' noses then rest on the stock's top edge and stand further out than the pad, the body and
// the place itself at every height the clamp takes (up to 0.0381): the clamp holds a stock whose edge lies between
// them, 0.010 to 0.016 from the place at the highest stock, 0.001 to 0.031 at the lowest.
ClumpPtr gripClamp()
{
    constexpr Vec3 hinge{-0.025f, 0.002f, 0};
    constexpr Real arm = 0.056f;
    ShapeWriter s;
    s.part(252, {0, 0, 0}, [](ShapeWriter& body) {
        body.colour(kGreen).box({-0.062f, 0, -0.018f}, {-0.028f, 0.022f, 0.018f});
        body.box({-0.028f, 0, -0.016f}, {-0.022f, 0.006f, 0.016f});  // the foot the arms are hinged on
    });
    s.part(0, {-0.05f, 0.022f, 0}, [](ShapeWriter& carrier) {
        carrier.part(253, {0, 0, 0}, [](ShapeWriter& handle) { handle.colour(kRed).box({-0.004f, 0, -0.005f}, {0.004f, 0.03f, 0.005f}); });
    });
    s.part(0, hinge, [](ShapeWriter& carrier) {
        for (int tag : {254, 255})
            carrier.part(tag, {0, 0, 0}, [tag](ShapeWriter& a) {
                const Real z = tag == 254 ? -0.012f : 0.012f;
                a.colour(kBright).box({0, 0, z - 0.002f}, {arm, 0.004f, z + 0.002f});
                a.box({arm - 0.005f, -0.002f, z - 0.002f}, {arm, 0, z + 0.002f});  // the nose that rests on the stock
            });
    });
    s.part(0, {-0.015f, 0, 0}, [](ShapeWriter& carrier) {
        carrier.part(258, {0, 0, 0}, [](ShapeWriter& pad) { pad.colour(kBlack).box({-0.006f, 0, -0.008f}, {0.006f, 0.008f, 0.008f}); });
    });
    return s.done();
}

// The jig for the model cars: a body blank lies along the jig's z between a headstock and a tailstock, held on
// the centres' line 0.0425 up at x = -0.0725; the headstock's face plate 201 turns the blank by quarter turns
// about that line (the builder replaces its joint with the turn, so it hangs from a carrier on the line). The
// blank starts 0.153 before the jig's origin; bodies up to a foot long fit. The board is narrow enough for the jig
// to stay on the router's table at every place and angle its offsets' range gives.
ClumpPtr carJig()
{
    constexpr Real line = -0.0725f, centres = 0.0425f, half = 0.045f;
    ShapeWriter s;
    s.colour(kGreen).box({line - half, 0, -0.185f}, {line + half, 0.012f, 0.17f});  // base board
    s.colour(kBlack).box({line - half, 0.012f, -0.185f}, {line - half + 0.008f, 0.02f, 0.17f});  // the cradle's rails
    s.box({line + half - 0.008f, 0.012f, -0.185f}, {line + half, 0.02f, 0.17f});
    s.colour(kIron).box({line - 0.02f, 0.012f, -0.185f}, {line + 0.02f, centres + 0.02f, -0.165f});  // headstock
    s.box({line - 0.02f, 0.012f, 0.155f}, {line + 0.02f, centres + 0.02f, 0.17f});                   // tailstock
    s.colour(kBright).post({line, centres - 0.004f, 0.155f}, 0.008f, 0.004f);
    s.part(0, {line, centres, -0.159f}, [](ShapeWriter& carrier) {
        carrier.part(201, {0, 0, 0}, [](ShapeWriter& plate) {
            plate.colour(kBright).box({-0.018f, -0.018f, -0.006f}, {0.018f, 0.018f, 0});
            plate.colour(kRed).box({-0.003f, 0.012f, -0.0065f}, {0.003f, 0.018f, -0.006f});  // shows the turn
            plate.colour(kBlack).box({-0.004f, -0.004f, 0}, {0.004f, 0.004f, 0.006f});        // the drive centre
        });
    });
    return s.done();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    struct Entry {
        std::string name;
        std::function<ClumpPtr()> make;
    };
    std::vector<Entry> shapes = {
        {"KAVMILL.RWX", kavmill},
        {"KAVMILLTABLE.RWX", kavmillTable},
        {"ATC.rwx", atcCarousel},
        {"ATCSpindle1.rwx", atcHolder},
        {"ManualVise.rwx", kavmillManualVise},
        {"ClampingKit.rwx", clampingKit},
        {"TeeNut.rwx", teeNut},
        {"ClampingNut.rwx", clampingNut},
        {"PELROUTER.RWX", pelrouter},
        {"PELROUTERTABLE.RWX", pelrouterTable},
        {"GripClamp.rwx", gripClamp},
        {"CO2CarJig.rwx", carJig},
    };
    static constexpr Real kLength[3] = {0.0572f, 0.0935f, 0.1438f}, kThickness[3] = {0.0125f, 0.016f, 0.019f};
    static constexpr Real kSlotNear[3] = {0.0211f, 0.026f, 0.03f}, kSlotFar[3] = {0.015f, 0.03f, 0.059f};
    static constexpr Real kBlock[3] = {0.027f, 0.0432f, 0.0972f};
    for (int k = 0; k < 3; ++k) {
        const std::string n = std::to_string(k + 1);
        for (const char* ext : {"", "Ext"}) {
            shapes.push_back({"StepClamp" + n + ext + ".rwx", [k] { return stepClamp(kLength[k], kThickness[k], kSlotNear[k], kSlotFar[k]); }});
            shapes.push_back({"StepBlock" + n + ext + ".rwx", [k] { return stepBlock(kBlock[k]); }});
        }
    }
    int failed = 0;
    for (const Entry& e : shapes) {
        ClumpPtr c = e.make();
        if (!c || !writeShape(dir + e.name, *c)) {
            std::fprintf(stderr, "cannot write %s\n", e.name.c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
