// Writes the stand-in shapes of the machine cell: a three-axis mill with a four-station tool
// changer, the vises, the step clamp and the tool shapes, with the tags and marker vertices the
// control programs look for. Usage: wkav_shapegen <output folder>
#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <cstdio>
#include <functional>
#include <string>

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

ClumpPtr mill()
{
    Modeller m;
    m.beginClump();
    m.setClumpTag(1);  // base
    paint(m, kCast);
    m.vertex({0, 0, 0});
    blockAt(m, {0.5f, 0.06f, 0.36f}, {0, 0.03f, 0});     // bed
    blockAt(m, {0.2f, 0.5f, 0.14f}, {0, 0.31f, -0.22f}); // column
    // Saddle (moves along z), carrying the table (moves along x). The table top is 0.124 above
    // the table's origin, where the vise and the clamps are placed.
    Clump* saddle = part(m, 3, [&](Modeller& m) {
        paint(m, kCast);
        blockAt(m, {0.22f, 0.04f, 0.2f}, {0, 0.02f, 0});
        Clump* table = part(m, 2, [&](Modeller& m) {
            paint(m, kBlue);
            blockAt(m, {0.44f, 0.024f, 0.14f}, {-0.112f, 0.112f, -0.024f});
            paint(m, kDark);
            blockAt(m, {0.44f, 0.06f, 0.1f}, {-0.112f, 0.07f, -0.024f});
        });
        place(table, {0, 0, 0});
    });
    place(saddle, {0.11f, 0.06f, 0.02f});
    // Head (moves along y) with the spindle, the speed knob and the tool changer.
    Clump* head = part(m, 4, [&](Modeller& m) {
        paint(m, kCast);
        blockAt(m, {0.16f, 0.14f, 0.2f}, {0, 0, 0.02f});
        Clump* knob = part(m, 20, [](Modeller& m) {
            paint(m, kOrange);
            cylinderAt(m, 0.01f, 0.015f, 12, {0, 0, 0});
            blockAt(m, {0.004f, 0.004f, 0.012f}, {0, 0.012f, 0.006f});  // pointer
        });
        place(knob, {0.05f, 0.07f, 0.08f});
        Clump* spindle = part(m, 100, [&](Modeller& m) {
            paint(m, kSteel);
            m.vertex({0, 0, 0});
            cylinderAt(m, 0.05f, 0.025f, 20, {0, 0, 0});
            Clump* marker = part(m, 121, [](Modeller& m) { m.vertex({0, 0, 0}); });
            place(marker, {0, 0, 0});
            holder(m, 1);
        });
        place(spindle, {0, -0.12f, 0.05f});
        // Four stations on an arm beside the head; station 1's holder is in the spindle.
        for (int s = 1; s <= 4; ++s) {
            Clump* station = part(m, 300 + s, [&](Modeller& m) {
                paint(m, kDark);
                blockAt(m, {0.05f, 0.006f, 0.05f}, {0, -0.003f, 0});
                Clump* marker = part(m, 320 + s, [](Modeller& m) { m.vertex({0, 0, 0}); });
                place(marker, {0, -0.006f, 0});
                if (s > 1) place(holder(m, s), {0, -0.006f, 0});
            });
            place(station, {0.14f + 0.06f * (s - 1), -0.03f, 0.05f});
        }
    });
    place(head, {0, 0.46f, -0.1f});
    // Guard panel and door, which the simulation replaces or hides for its probes.
    Clump* guard = part(m, 11, [](Modeller& m) {
        m.setColor(0.8f, 0.8f, 0.9f);
        m.setOpacity(0.22f);
        blockAt(m, {0.5f, 0.004f, 0.3f}, {0, 0.6f, 0});
    });
    place(guard, {0, 0, 0});
    Clump* door = part(m, 18, [](Modeller& m) {
        paint(m, kDark);
        blockAt(m, {0.02f, 0.04f, 0.02f}, {0.24f, 0.1f, 0.17f});
    });
    place(door, {0, 0, 0});
    return m.endClump();
}

// Vise with two jaws: 201 moves along x, 202 along z.
ClumpPtr vise(bool pneumatic, bool twoJaws)
{
    Modeller m;
    m.beginClump();
    paint(m, pneumatic ? kBlue : kSteel);
    m.vertex({0, 0, 0});
    blockAt(m, {0.16f, 0.03f, 0.1f}, {0.08f, -0.015f, 0.02f});  // body
    Clump* jaw1 = part(m, 201, [&](Modeller& m) {
        paint(m, kSteel);
        blockAt(m, {0.02f, 0.03f, 0.08f}, {0.01f, 0.015f, 0.02f});
    });
    place(jaw1, {0, 0, 0});
    if (twoJaws) {
        Clump* jaw2 = part(m, 202, [&](Modeller& m) {
            paint(m, kSteel);
            blockAt(m, {0.1f, 0.03f, 0.02f}, {0.07f, 0.015f, -0.01f});
        });
        place(jaw2, {0, 0, 0});
    }
    return m.endClump();
}

// Step clamp: bar 231 and 232, toe 233, nut 234, step block 235.
ClumpPtr clamp()
{
    Modeller m;
    m.beginClump();
    paint(m, kDark);
    m.vertex({0, 0, 0});
    const struct {
        int tag;
        Vec3 size, at;
    } parts[] = {
        {231, {0.03f, 0.008f, 0.014f}, {0.005f, 0.022f, 0}},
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
        {"PneuVise.rwx", [] { return vise(true, true); }},
        {"PneuViseSingle.rwx", [] { return vise(true, false); }},
        {"SmallManualVise.rwx", [] { return vise(false, true); }},
        {"SmallClamp.rwx", clamp},
        {"SmallManualViseClamp.rwx", hold},
        {"ManualViseClamp.rwx", hold},
        {"ENDMILL.RWX", [] { return tool(1); }},
        {"BALLMILL.RWX", [] { return tool(2); }},
        {"BULLMILL.RWX", [] { return tool(3); }},
        {"DRILLMILL.RWX", [] { return tool(4); }},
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
