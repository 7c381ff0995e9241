// Writes the stand-in shapes of the machine cell: a three-axis mill with a four-station tool
// changer, the vises, the step clamps, the tool shapes, the mill's cross-slide for the clamp
// set-up's preview and a panel meter, with the tags and marker vertices the control programs and
// the cell simulation look for. Usage: wkav_shapegen <output folder>
#include "gfx/BmpWriter.h"
#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"
#include "gfx/shapegen/MillVariantShapes.h"
#include "gfx/shapegen/RobotShapes.h"
#include "gfx/shapegen/StationShapes.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace gfx;

namespace {

struct Paint {
    Color color;
    Surface surface{0.4f, 0.6f, 0.2f};
};
const Paint kCast{{0.55f, 0.6f, 0.65f}};
const Paint kDark{{0.2f, 0.2f, 0.22f}};
const Paint kSteel{{0.75f, 0.75f, 0.78f}, {0.4f, 0.6f, 0.5f}};
const Paint kBlue{{0.15f, 0.3f, 0.7f}};
const Paint kOrange{{0.9f, 0.45f, 0.1f}};
const Paint kRed{{0.85f, 0.1f, 0.08f}};
const Paint kPanel{{0.85f, 0.85f, 0.8f}};
const Paint kGlass{{0.8f, 0.8f, 0.9f}, {0.6f, 0.3f, 0.2f}};

void paint(Modeller& m, const Paint& p)
{
    m.setColor(p.color.r, p.color.g, p.color.b);
    m.setSurface(p.surface.ambient, p.surface.diffuse, p.surface.specular);
}

// A block with its centre at `at`, in the open clump's frame.
void blockAt(Modeller& m, Vec3 size, Vec3 at)
{
    Matrix keep = m.modellingTransform();
    m.translate(at);
    m.block(size);
    m.transform(keep, Combine::Replace);
}

// A capped cylinder standing on `at`.
void cylinderAt(Modeller& m, Real height, Real radius, int sides, Vec3 at)
{
    Matrix keep = m.modellingTransform();
    m.translate(at);
    m.disc(height, radius, sides);
    m.disc(0, -radius, sides);
    m.cylinder(height, radius, radius, sides);
    m.transform(keep, Combine::Replace);
}

// A child clump with a tag, placed by its joint, built by `body` in its own frame.
Clump* part(Modeller& m, int tag, const std::function<void(Modeller&)>& body)
{
    Matrix keep = m.modellingTransform();
    m.beginChild();
    m.setClumpTag(tag);
    m.resetTransform();
    body(m);
    Clump* c = m.endChild();
    m.transform(keep, Combine::Replace);
    return c;
}

void place(Clump* c, Vec3 at) { c->setJoint(Matrix::translation(at)); }

// A tool holder with its mount (the tool model hangs below the mount's origin).
Clump* holder(Modeller& m, int station)
{
    Clump* h = part(m, 100 + station, [&](Modeller& m) {
        paint(m, kDark);
        m.vertex({0, 0, 0});
        Matrix keep = m.modellingTransform();
        m.translate({0, -0.03f, 0});
        m.cylinder(0.03f, 0.008f, 0.016f, 16);  // taper, narrow end up... wide end at the flange
        m.transform(keep, Combine::Replace);
        cylinderAt(m, 0.006f, 0.02f, 16, {0, -0.036f, 0});  // flange
        cylinderAt(m, 0.012f, 0.011f, 16, {0, -0.048f, 0});  // collet nut
        Clump* mount = part(m, 110 + station, [](Modeller& m) { m.vertex({0, 0, 0}); });
        place(mount, {0, -0.048f, 0});
    });
    return h;
}

// The small mill. Its frame is the table's: the table (2) rides on the saddle (3) and the head (4)
// on a carrier over the spindle's axis, and the cell simulation sets their joints to pure
// translations along x, z and y, so each sits at the identity joint in the file. The table's top
// is 0.124264 above the origin, where the vise and the clamps are placed. The spindle (100) turns
// about its own axis, so its carrier's x = z = 0 is that axis. Around the axis, nothing but the
// spindle's hierarchy comes within 0.03 of it from the tool's tip up to 0.06 above the tool's top:
// the cut's probes look down that column and would see the machine itself.
ClumpPtr mill()
{
    const Vec3 spindleAxis{-0.28f, 0, -0.075f};
    Modeller m;
    m.beginClump();
    m.setClumpTag(1);  // base: bed, column, saddle ways and the control console
    paint(m, kCast);
    m.vertex({0, 0, 0});
    blockAt(m, {0.66f, 0.06f, 0.55f}, {-0.2f, 0.03f, -0.145f});     // bed
    blockAt(m, {0.16f, 0.6f, 0.14f}, {-0.28f, 0.36f, -0.35f});      // column
    paint(m, kDark);
    for (Real x : {-0.35f, -0.21f}) blockAt(m, {0.02f, 0.006f, 0.4f}, {x, 0.063f, -0.1f});  // saddle ways
    paint(m, kPanel);
    blockAt(m, {0.1f, 0.14f, 0.1f}, {0.32f, 0.07f, 0.05f});  // console
    paint(m, kDark);
    blockAt(m, {0.06f, 0.004f, 0.04f}, {0.32f, 0.142f, 0.03f});  // button bezel
    Clump* button = part(m, 22, [](Modeller& m) {
        paint(m, kRed);
        cylinderAt(m, 0.012f, 0.012f, 16, {0.32f, 0.144f, 0.03f});
    });
    place(button, {0, 0, 0});

    // Saddle (moves along z) carrying the table (moves along x): slotted top over a dark body.
    Clump* saddle = part(m, 3, [&](Modeller& m) {
        paint(m, kCast);
        blockAt(m, {0.2f, 0.032f, 0.2f}, {-0.28f, 0.076f, -0.03f});
        Clump* table = part(m, 2, [&](Modeller& m) {
            paint(m, kDark);
            blockAt(m, {0.44f, 0.016f, 0.11f}, {-0.12f, 0.1f, -0.024f});
            paint(m, kBlue);
            for (Real z : {-0.069f, -0.039f, -0.009f, 0.021f})
                blockAt(m, {0.44f, 0.016264f, 0.02f}, {-0.12f, 0.116132f, z});
            paint(m, kSteel);
            for (Real x : {-0.348f, 0.108f}) blockAt(m, {0.016f, 0.03f, 0.03f}, {x, 0.1f, -0.024f});  // wheel hubs
        });
        place(table, {0, 0, 0});
    });
    place(saddle, {0, 0, 0});

    // Head (moves along y) with the motor, the speed knob, the spindle and the tool changer.
    Clump* carrier = part(m, 0, [&](Modeller& m) {
        Clump* head = part(m, 4, [&](Modeller& m) {
            paint(m, kCast);
            blockAt(m, {0.14f, 0.12f, 0.26f}, {0, 0.47f, -0.075f});
            paint(m, kDark);
            cylinderAt(m, 0.1f, 0.045f, 20, {0, 0.53f, -0.03f});  // motor
            Clump* knob = part(m, 20, [](Modeller& m) {
                paint(m, kOrange);
                cylinderAt(m, 0.01f, 0.014f, 16, {0, 0, 0});
                blockAt(m, {0.004f, 0.004f, 0.012f}, {0, 0.012f, 0.006f});  // pointer
            });
            place(knob, {0.045f, 0.53f, 0.025f});
            Clump* spindle = part(m, 100, [&](Modeller& m) {
                paint(m, kSteel);
                m.vertex({0, 0, 0});
                cylinderAt(m, 0.055f, 0.022f, 20, {0, 0, 0});  // nose
                paint(m, kDark);
                cylinderAt(m, 0.015f, 0.03f, 20, {0, 0.055f, 0});  // collar under the head
                holder(m, 1);  // first child: the holder in the spindle
                Clump* marker = part(m, 121, [](Modeller& m) { m.vertex({0, 0, 0}); });
                place(marker, {0, 0, 0});
            });
            place(spindle, {0, 0.34f, 0});
            // Four stations on an arm to the right of the head; station 1's holder is in the spindle.
            paint(m, kDark);
            blockAt(m, {0.27f, 0.012f, 0.05f}, {0.205f, 0.466f, 0});
            for (int s = 1; s <= 4; ++s) {
                Clump* station = part(m, 300 + s, [&](Modeller& m) {
                    paint(m, kDark);
                    blockAt(m, {0.05f, 0.006f, 0.05f}, {0, -0.003f, 0});
                    Clump* marker = part(m, 320 + s, [](Modeller& m) { m.vertex({0, 0, 0}); });
                    place(marker, {0, -0.006f, 0});
                    if (s > 1) place(holder(m, s), {0, -0.006f, 0});
                });
                place(station, {0.12f + 0.06f * Real(s - 1), 0.46f, 0});
            }
        });
        place(head, {0, 0, 0});
    });
    place(carrier, spindleAxis);

    // Enclosure: frame (40), see-through side guards (11) and the front door (18), hinged along x
    // at the top bar and opened upwards.
    Clump* frame = part(m, 40, [](Modeller& m) {
        paint(m, kDark);
        for (Real x : {-0.7f, 0.24f}) {
            for (Real z : {0.14f, -0.42f}) blockAt(m, {0.03f, 0.36f, 0.03f}, {x, 0.18f, z});
            blockAt(m, {0.03f, 0.03f, 0.59f}, {x, 0.375f, -0.14f});
        }
        blockAt(m, {0.97f, 0.03f, 0.03f}, {-0.23f, 0.375f, 0.14f});
    });
    place(frame, {0, 0, 0});
    Clump* guard = part(m, 11, [](Modeller& m) {
        paint(m, kGlass);
        m.setOpacity(0.22f);
        for (Real x : {-0.7f, 0.24f}) blockAt(m, {0.004f, 0.33f, 0.53f}, {x, 0.195f, -0.14f});
    });
    place(guard, {0, 0, 0});
    Clump* hinge = part(m, 0, [](Modeller& m) {
        Clump* door = part(m, 18, [](Modeller& m) {
            paint(m, kGlass);
            m.setOpacity(0.22f);
            blockAt(m, {0.91f, 0.32f, 0.004f}, {0, -0.16f, 0});
            m.setOpacity(1);
            paint(m, kDark);
            blockAt(m, {0.2f, 0.014f, 0.014f}, {0, -0.29f, 0.01f});  // handle
        });
        place(door, {0, 0, 0});
    });
    place(hinge, {-0.23f, 0.36f, 0.157f});
    return m.endClump();
}

// The mill's cross-slide alone, for the clamp set-up's preview: slotted top 0.02148 above the
// origin, 0.44 long and 0.11 deep, centred on the origin.
ClumpPtr crossSlide()
{
    Modeller m;
    m.beginClump();
    paint(m, kDark);
    m.vertex({0, 0, 0});
    blockAt(m, {0.44f, 0.016f, 0.11f}, {0, -0.002f, 0});
    paint(m, kBlue);
    for (Real z : {-0.045f, -0.015f, 0.015f, 0.045f}) blockAt(m, {0.44f, 0.01548f, 0.02f}, {0, 0.01374f, z});
    return m.endClump();
}

// A panel meter: a case with a dial face and a needle.
ClumpPtr panelMeter()
{
    Modeller m;
    m.beginClump();
    paint(m, kDark);
    m.vertex({0, 0, 0});
    blockAt(m, {0.16f, 0.12f, 0.05f}, {0, 0.06f, 0});
    paint(m, kPanel);
    blockAt(m, {0.14f, 0.09f, 0.004f}, {0, 0.065f, 0.026f});
    paint(m, kRed);
    blockAt(m, {0.004f, 0.06f, 0.004f}, {0, 0.06f, 0.029f});
    return m.endClump();
}

// A block between two corners.
void box(Modeller& m, Vec3 from, Vec3 to)
{
    blockAt(m, to - from, (from + to) * 0.5f);
}

// The dual-axis pneumatic vise, in the frame the control program places it by: the stock stands on
// the floor 0.012 up with its left edge at x = -0.077 and its front edge at z = 0.043, against the
// fixed stops at the right and the back. Jaw 201 comes from the left and jaw 202 from the front: at
// the joints (-0.125, 0, 0) and (0, 0, 0.08) they stand open, at (-w, 0, 0) and (0, 0, d) (the
// stock's length and width) they close on a 3 x 2 inch stock. A robot cell's clamp looks from jaw 201's
// vertex 57 to jaw 202's vertex 13: the line crosses the floor between the jaws where a part is laid in.
ClumpPtr pneumaticVise()
{
    Modeller m;
    m.beginClump();
    paint(m, kBlue);
    m.vertex({0, 0, 0});
    box(m, {-0.15f, 0, -0.04f}, {0.04f, 0.012f, 0.1f});          // base plate
    box(m, {-0.175f, 0.004f, -0.005f}, {-0.15f, 0.03f, 0.035f});  // cylinders
    box(m, {-0.07f, 0.004f, 0.1f}, {-0.01f, 0.03f, 0.125f});
    paint(m, kSteel);
    box(m, {0, 0.012f, -0.03f}, {0.02f, 0.04f, 0.06f});           // fixed stops
    box(m, {-0.145f, 0.012f, -0.03f}, {0, 0.03f, -0.012f});
    Clump* jaw1 = part(m, 201, [](Modeller& m) {
        paint(m, kSteel);
        box(m, {-0.02f, 0.012f, -0.005f}, {0, 0.04f, 0.04f});
        robotshapes::sightVertex(m, 57, {0.0005f, 0.05f, 0});  // over the face, at its back end
    });
    place(jaw1, {-0.125f, 0, 0});
    Clump* jaw2 = part(m, 202, [](Modeller& m) {
        paint(m, kSteel);
        box(m, {-0.07f, 0.012f, -0.008f}, {-0.01f, 0.04f, 0.012f});
        robotshapes::sightVertex(m, 13, {-0.03f, 0.05f, -0.0085f});  // over the face, right of its middle
    });
    place(jaw2, {0, 0, 0.08f});
    return m.endClump();
}

// The single-axis pneumatic vise: the stock stands on the table in the corner of the fixed stops
// (its corner at x = 0.03, z = -0.0225); the carriage 201, which the control program moves to the
// stock's size from 0.02 x 0.02 up, holds the pusher 202, which closes on the stock's far corner by
// (-0.01, 0, -0.01).
ClumpPtr singleVise()
{
    Modeller m;
    m.beginClump();
    paint(m, kBlue);
    m.vertex({0, 0, 0});
    box(m, {0.01f, 0, -0.0425f}, {0.03f, 0.025f, 0.1f});
    box(m, {0.03f, 0, -0.0425f}, {0.14f, 0.025f, -0.0225f});
    Clump* carriage = part(m, 201, [](Modeller& m) {
        paint(m, kBlue);
        box(m, {0.075f, 0, 0.0225f}, {0.1f, 0.03f, 0.0475f});
        Clump* pusher = part(m, 202, [](Modeller& m) {
            paint(m, kSteel);
            box(m, {0.06f, 0.003f, -0.01f}, {0.075f, 0.022f, 0.0225f});
            box(m, {0.04f, 0.003f, 0.0075f}, {0.06f, 0.022f, 0.0225f});
        });
        place(pusher, {0, 0, 0});
    });
    place(carriage, {0, 0, 0});
    return m.endClump();
}

// The manual vise, standing on the table at its origin: a flange plate 0.016 high, on which the
// hold-down clamps press, spanning x -0.0254..0.0254 and z -0.0355..0.0661, the bed that the stock
// rests on 0.0287 up, the fixed jaw at the back (its face at z = -0.0295, where the control program
// puts the stock's back) and the moving jaw 201 with its handle 202. Both hang on a carrier turned
// so that the joint (-w, 0, 0), which the control program gives them for a stock w wide, brings the
// moving jaw's face from the fixed jaw's to z = -0.0295 + w, onto the stock's front.
ClumpPtr manualVise()
{
    constexpr Real half = 0.0254f, back = -0.0355f, face = -0.0295f, front = 0.0661f;
    constexpr Real flange = 0.016f, bed = 0.0287f, rib = 0.0045f, jawFoot = 0.024f, jawTop = 0.0587f;
    Modeller m;
    m.beginClump();
    paint(m, kCast);
    m.vertex({0, 0, 0});
    box(m, {-half, 0, back}, {half, flange, front});                   // flange plate
    box(m, {-rib, flange, face}, {rib, bed, front - 0.004f});          // bed
    box(m, {-half, flange, front - 0.004f}, {half, 0.03f, front});    // front end, the screw's nut
    paint(m, kSteel);
    box(m, {-rib, flange, back}, {rib, jawFoot, face});                // fixed jaw
    box(m, {-half, jawFoot, back}, {half, jawTop, face});
    // The carrier's -x is the vise's +z.
    Clump* carrier = part(m, 0, [&](Modeller& m) {
        m.vertex({0, 0, 0});
        Clump* jaw = part(m, 201, [&](Modeller& m) {
            paint(m, kSteel);
            box(m, {-0.006f, flange, -rib}, {0, jawFoot, rib});
            box(m, {-0.006f, jawFoot, -half}, {0, jawTop, half});
        });
        place(jaw, {0, 0, 0});
        Clump* handle = part(m, 202, [&](Modeller& m) {
            paint(m, kDark);
            box(m, {-0.016f, 0.036f, -0.003f}, {-0.006f, 0.044f, 0.003f});
        });
        place(handle, {0, 0, 0});
    });
    carrier->setJoint(Matrix::rotation({0, 1, 0}, 90));
    carrier->transformJoint(Matrix::translation({0, 0, face}), Combine::Postcat);
    return m.endClump();
}

// Step clamp: bar 231 and 232, toe 233, nut 234, step block 235; the extended one has a longer bar.
ClumpPtr clamp(bool extended)
{
    const Real bar = extended ? 0.04f : 0.03f;
    Modeller m;
    m.beginClump();
    paint(m, kDark);
    m.vertex({0, 0, 0});
    const struct {
        int tag;
        Vec3 size, at;
    } parts[] = {
        {231, {bar, 0.008f, 0.014f}, {0.02f - bar / 2, 0.022f, 0}},
        {232, {0.02f, 0.008f, 0.014f}, {-0.02f, 0.022f, 0}},
        {233, {0.008f, 0.01f, 0.014f}, {0.02f, 0.013f, 0}},
        {234, {0.008f, 0.006f, 0.008f}, {0, 0.029f, 0}},
        {235, {0.012f, 0.018f, 0.014f}, {-0.03f, 0.009f, 0}},
    };
    for (const auto& p : parts) {
        Clump* c = part(m, p.tag, [&](Modeller& m) {
            paint(m, p.tag == 234 ? kSteel : kDark);
            blockAt(m, p.size, {0, 0, 0});
        });
        place(c, p.at);
    }
    return m.endClump();
}

ClumpPtr hold()
{
    Modeller m;
    m.beginClump();
    paint(m, kDark);
    m.vertex({0, 0, 0});
    blockAt(m, {0.03f, 0.008f, 0.012f}, {0.01f, 0.02f, 0});
    cylinderAt(m, 0.024f, 0.003f, 8, {0, 0, 0});
    return m.endClump();
}

// Tool shapes for a scale of (4 x diameter, length, 4 x diameter) in inches: diameter 1/4 inch
// and length 1 inch in metres, hanging down from the mount.
ClumpPtr tool(int kind)
{
    const Real r = 0.003175f, len = 0.0254f;
    Modeller m;
    m.beginClump();
    paint(m, kSteel);
    m.setLightSampling(kSamplingVertex);
    m.vertex({0, 0, 0});
    m.translate({0, -len, 0});
    switch (kind) {
    case 1:  // end mill: flat tip
        m.disc(0, -r, 16);
        m.cylinder(len, r, r, 16);
        break;
    case 2: {  // ball mill: half sphere tip
        m.translate({0, r, 0});
        m.sphere(r, 16);
        m.cylinder(len - r, r, r, 16);
        break;
    }
    case 3:  // bull nose: rounded corner, approximated by a short cone
        m.disc(0, -r * 0.6f, 16);
        m.cylinder(r * 0.4f, r * 0.6f, r, 16);
        m.translate({0, r * 0.4f, 0});
        m.cylinder(len - r * 0.4f, r, r, 16);
        break;
    default:  // drill: 118 degree point
        m.cylinder(r * 0.6f, 0, r, 16);
        m.translate({0, r * 0.6f, 0});
        m.cylinder(len - r * 0.6f, r, r, 16);
    }
    m.translate({0, len, 0});
    return m.endClump();
}

// A picture to be written as a 24-bit BMP: rows from the top.
struct Picture {
    int width, height;
    std::vector<Color> pixels;
    Picture(int w, int h, Color fill) : width(w), height(h), pixels(std::size_t(w * h), fill) {}
    void set(int x, int y, Color c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[std::size_t(y * width + x)] = c;
    }
    bool write(const std::string& path) const { return writeBmp24(path, width, height, pixels); }
};

// The letters and digits the panel needs, 5 x 7, one string per row.
const std::map<char, std::array<const char*, 7>>& glyphs()
{
    static const std::map<char, std::array<const char*, 7>> g{
        {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
        {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
        {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
        {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
        {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
        {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
        {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
        {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
        {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
        {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    };
    return g;
}

// The top of the DIGITALIO panel (0.4 x 0.3, seen from its front): "OUTPUTS" and "INPUTS" and the
// channel numbers beside the two rows of lamps. The face's texture runs along z (its columns, from
// the front) and x (its rows, from the left), so the text is drawn through that mapping.
bool writePanelPicture(const std::string& path)
{
    const int w = 192, h = 256;  // along z, along x
    Picture pic(w, h, {0.85f, 0.85f, 0.82f});
    const Color ink{0.1f, 0.1f, 0.12f};
    const Real dot = 0.0022f;  // a font dot on the panel, metres
    auto plot = [&](Real x, Real z) {
        // One font dot: every texture pixel it covers.
        for (Real a = 0; a < dot; a += 0.4f / Real(h))
            for (Real c = 0; c < dot; c += 0.3f / Real(w))
                pic.set(int((0.15f - (z + c)) / 0.3f * Real(w)), int((x + a + 0.2f) / 0.4f * Real(h)), ink);
    };
    // Text with its top left corner at (x, z); rows run towards the front (+z).
    auto text = [&](const std::string& t, Real x, Real z) {
        for (char ch : t) {
            auto it = glyphs().find(ch);
            if (it != glyphs().end())
                for (int r = 0; r < 7; ++r)
                    for (int c = 0; c < 5; ++c)
                        if (it->second[std::size_t(r)][c] == '#') plot(x + Real(c) * dot, z + Real(r) * dot);
            x += 6 * dot;
        }
    };
    text("OUTPUTS", -0.18f, 0.122f);
    text("INPUTS", -0.18f, -0.14f);
    for (int k = 0; k < 8; ++k) {
        const Real x = 0.04f * Real(k) - 0.16f + (k > 3 ? 0.03f : 0.0f) - 2.5f * dot;
        const std::string digit(1, char('1' + k));
        text(digit, x, 0.08f);
        text(digit, -0.0f + x, -0.06f);
    }
    return pic.write(path);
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
        {"ZORMILL.RWX", mill},
        {"PneuVise.rwx", pneumaticVise},
        {"PneuViseSingle.rwx", singleVise},
        {"SmallManualVise.rwx", manualVise},
        {"SmallClamp.rwx", [] { return clamp(false); }},
        {"SmallClampExt.rwx", [] { return clamp(true); }},
        {"ZORMILLTABLE.RWX", crossSlide},
        {"ANALOG.RWX", panelMeter},
        {"SmallManualViseClamp.rwx", hold},
        {"ManualViseClamp.rwx", hold},
        {"ENDMILL.RWX", [] { return tool(1); }},
        {"BALLMILL.RWX", [] { return tool(2); }},
        {"BULLMILL.RWX", [] { return tool(3); }},
        {"DRILLMILL.RWX", [] { return tool(4); }},
        {"WY9.RWX", [] { return robotshapes::wy9Arm(false); }},
        {"WY9CELL.RWX", [] { return robotshapes::wy9Arm(true); }},
        {"WY4CELL.RWX", robotshapes::wy4CellArm},
        // The grippers' own numbers: gripping faces, finger thickness and width, closed angle.
        {"WY3GRIP.RWX", [] { return robotshapes::hingedGripper({0.01f, 0.01f, 0.0075f, 27.1f}); }},
        {"WY2GRIP.RWX", [] { return robotshapes::hingedGripper({0.011f, 0.008f, 0.01f, 26.3f}); }},
        {"PNEUGRIP.RWX", robotshapes::pneumaticGripper},
        {"FEEDER.RWX", robotshapes::partsFeeder},
        {"QUILLMILL.RWX", millshapes::quillmill},
        {"DOVEMILL.RWX", millshapes::dovemill},
        {"DovemillSpindle.rwx", millshapes::dovemillSpindle},
        {"DovemillAtc.rwx", millshapes::dovemillAtc},
        {"BXF_MILL.RWX", stationshapes::millingStation},
        {"BXF_LATH.RWX", stationshapes::turningStation},
    };
    int failed = 0;
    for (const auto& s : shapes) {
        ClumpPtr c = s.make();
        if (!c || !writeShape(dir + s.name, *c)) {
            std::fprintf(stderr, "cannot write %s\n", s.name);
            ++failed;
        }
    }
    for (const char* prefix : {"BXF_M", "BXF_L"})
        if (!stationshapes::writeStatusPictures(dir, prefix)) {
            std::fprintf(stderr, "cannot write the status pictures %s\n", prefix);
            ++failed;
        }
    if (!writePanelPicture(dir + "dio.bmp")) {
        std::fprintf(stderr, "cannot write dio.bmp\n");
        ++failed;
    }
    return failed ? 1 : 0;
}
