/*
 * Turns the settings of a view into drawing steps by projecting points of scene clumps through the
 * view's camera and appending lines, texts and changed rectangles to an Overlay. DrawViewOverlays
 * picks the drawers that apply. For the labels, LabelText decides clump by clump whether the mode
 * has something to say, and LabelColor gives one colour for the whole view. The setters at the end
 * store a label mode or marker flag in the view record and redraw at once, so the new setting
 * takes effect on return.
 */
#include "sim3d/engine/OverlayDrawing.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/Kinematics.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim3d {

namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;

// Vertex numbers start at 1. A view without a camera or a number outside the clump gives no point,
// so callers test the result before they draw.
std::optional<gfx::Projection> projectVertex(const ViewRecord& view, const gfx::Clump& clump, int vertex)
{
    if (!view.camera || vertex < 1 || vertex > clump.vertexCount()) return std::nullopt;
    return view.camera->project(clump.toWorld(clump.vertex(vertex)));
}

// Grows around the points given to it. The empty flag lets the first point set all four sides;
// starting from zeros instead would stretch each rectangle to the image corner.
struct DirtyRect {
    bool empty = true;
    float left = 0, top = 0, right = 0, bottom = 0;
    void add(float x, float y)
    {
        if (empty) {
            left = right = x;
            top = bottom = y;
            empty = false;
            return;
        }
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    void mark(Overlay& o) const
    {
        // Rounds outwards and adds one pixel, so that lines on the border are covered: x from 10.4
        // to 20.2 gives left 9 and right 22. Without points nothing is marked.
        if (!empty) o.markDirty(int(std::floor(left)) - 1, int(std::floor(top)) - 1, int(std::ceil(right)) + 1,
                                int(std::ceil(bottom)) + 1);
    }
};

}  // namespace

bool IsPartType(std::string_view t)
{
    static constexpr std::string_view kParts[] = {"PART",    "CYLINDER", "HCYLINDER", "BOX",       "TEMPLATE",
                                                  "PART1_0", "PART2_0",  "PART3_0",   "PART4_0",   "BALL",
                                                  "DEMO_PART", "WELDBOX", "WPLATE1"};
    for (std::string_view p : kParts)
        if (t == p) return true;
    // These two match by prefix, so "CIMPART7" counts as a part. substr shortens itself to the
    // text, so names under seven characters need no test.
    return t.substr(0, 7) == "CIMPART" || t.substr(0, 4) == "USER";
}

std::uint32_t LabelColor(int mode)
{
    // Red is the low byte here, so 0xC80000 is a dark blue. Modes 1 to 3 and unknown modes share
    // the default blue.
    switch (mode) {
    case 4:
    case 5: return 0x000000;
    case 8: return 0xC80000;
    case 10: return 0x00FF00;
    case 6:
    case 7:
    case 9: return kRed;
    default: return kBlue;
    }
}

// The marker's vertices 1 and 2 span the x line, 3 and 4 the y line. All four must project,
// otherwise nothing is drawn, not even the line that is complete.
void DrawOriginMarker(SimContext& ctx, ViewRecord& view, Overlay& overlay)
{
    const gfx::Clump* marker = gfx::Clump::fromHandle(ctx.ground[kGroundMarker]);
    if (!marker) return;
    std::optional<gfx::Projection> p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = projectVertex(view, *marker, i + 1);
        if (!p[i]) return;
    }
    DirtyRect rect;
    overlay.line(p[0]->x, p[0]->y, p[1]->x, p[1]->y, kRed, 1);
    overlay.line(p[2]->x, p[2]->y, p[3]->x, p[3]->y, kRed, 1);
    for (auto& q : p) rect.add(q->x, q->y);
    // The axis names appear only when the view looks down at more than 45 degrees from a distance
    // between 1 and 11, both ends excluded.
    if (view.elevation > 45 && view.distance > 1 && view.distance < 11) {
        overlay.text(p[0]->x, p[0]->y, "+x", kRed, false, false);
        overlay.text(p[2]->x, p[2]->y, "+y", kRed, false, false);
    }
    rect.mark(overlay);
}

// Works in two stages: the tests first drop objects that the mode does not label, then the second
// switch makes the text. No value means no label at all, while "--" is a label saying that the
// value is not available.
std::optional<std::string> LabelText(SimContext& ctx, gfx::Clump& clump, int mode)
{
    const WyObjectData* r = recordOf(&clump);
    if (!r) return std::nullopt;
    const std::string_view type = r->typeText();
    const bool palette = type == "PALETTE", station = type == "STATION";
    // Palettes and stations pass even when their showText is 0; other objects need it set.
    if (!palette && !station && r->showText == 0) return std::nullopt;
    const bool part = IsPartType(type);
    if (part && clump.parent()) return std::nullopt;  // held, placed or loaded on something
    switch (mode) {
    case 5:
        if (!palette) return std::nullopt;
        break;
    case 6:
        if (type != "TEMPLATE") return std::nullopt;
        break;
    case 9:
        if (type != "FEEDER" && type != "GRVFDR") return std::nullopt;
        break;
    case 7:
        if (!part || type == "TEMPLATE") return std::nullopt;
        break;
    case 2:
        if (part) return std::nullopt;
        break;
    default:
        break;
    }
    // The number is written with three digits, 7 as "007", so 0 and numbers above 999 get no
    // label.
    if ((mode == 2 || mode == 6 || mode == 7) && (r->extId == 0 || r->extId > 999)) return std::nullopt;
    if (mode == 1 && r->intId == 0) return std::nullopt;

    // Metres become millimetres and x changes sign: a point at x -1.25, z 0.5 reads "1250.0,
    // 500.0".
    auto floorText = [](gfx::Vec3 p) { return format("%.1f, %.1f", -p.x * 1000.0, p.z * 1000.0); };
    switch (mode) {
    case 1: return format("%03d", r->intId);
    case 2:
    case 6:
    case 7: return format("%03d", r->extId);
    case 3: return std::string(r->nameText());
    case 4:
        if (station && clump.vertexCount() >= 1) return floorText(clump.toWorld(clump.vertex(1)));
        return floorText(clump.worldOrigin());
    case 5: {
        // For a palette the size1 field holds the bits of an integer. They are copied as they are;
        // converting the float would give another number.
        std::int32_t n;
        std::memcpy(&n, &r->size1, sizeof n);
        return format("%02d", n);
    }
    case 8: {
        gfx::Clump* robot = gfx::Clump::fromHandle(ctx.currentRobot);
        const WyObjectData* rr = recordOf(robot);
        static constexpr std::string_view kArms[] = {"WY2", "WY3", "WY4", "WY4W", "WY5", "WY5P", "WY9", "TQ3"};
        // Only these arm types have a base to measure from. No current robot, another type or a
        // missing base part all end in "--".
        if (!rr || std::find(std::begin(kArms), std::end(kArms), rr->typeText()) == std::end(kArms)) return "--";
        int tag = DeviceKindPartTag(rr->typeText(), 1);
        gfx::Clump* base = tag > 0 ? robot->findTagged(tag) : nullptr;
        if (!base) return "--";
        gfx::Vec3 d = clump.worldOrigin() - base->worldOrigin();
        double x = d.x, z = d.z;
        // The offset is turned by the base's world angle, changed from degrees to radians, before
        // the sign of x is changed and the values become millimetres.
        Rotate2D(&x, &z, GetClumpWorldAngle(*base) * 0.017453289);
        return format("%.1f, %.1f", -x * 1000.0, z * 1000.0);
    }
    case 9: return format("%d", r->link);
    case 10: {
        float v[5];
        // The array starts without values and is read only after robotToolPosition has returned
        // true, so this call must stay the last condition.
        if (globals().mode == kModeCellSimulation && (r->isType("WY4") || r->isType("WY9")) &&
            ctx.cell->robotToolPosition(ctx, clump, v))
            return format("%s %.2f %.2f %.2f %.2f %.2f ", ModuleString(222).c_str(), double(v[0]), double(v[1]),
                          double(v[2]), double(v[3]), double(v[4]));
        return "--";
    }
    default: return "--";
    }
}

void DrawObjectLabels(SimContext& ctx, ViewRecord& view, Overlay& overlay)
{
    if (!ctx.scene) return;
    const std::uint32_t color = LabelColor(view.labelMode);
    ctx.scene->forEachClump([&](gfx::Clump& c) {
        std::optional<std::string> text = LabelText(ctx, c, view.labelMode);
        if (!text) return;
        // The label sits at the clump's first vertex; a clump with no vertices is left without
        // one.
        std::optional<gfx::Projection> p = projectVertex(view, c, 1);
        if (!p) return;
        overlay.text(p->x, p->y, std::move(*text), color, true, true);
    });
}

void DrawEnvelopeOutline(SimContext& ctx, ViewRecord& view, Overlay& overlay)
{
    const gfx::Clump* env = gfx::Clump::fromHandle(ctx.envelopeClump);
    if (!env) return;
    DirtyRect rect;
    // A segment with an end that cannot be projected is left out, and the rest of the outline is
    // still drawn.
    auto segment = [&](int a, int b) {
        auto pa = projectVertex(view, *env, a), pb = projectVertex(view, *env, b);
        if (!pa || !pb) return;
        overlay.line(pa->x, pa->y, pb->x, pb->y, kBlue, 1);
        rect.add(pa->x, pa->y);
        rect.add(pb->x, pb->y);
    };
    // With 51 vertices, vertex 1 stands apart and two open runs of 25 follow, 2 to 26 and 27 to
    // 51, each drawn as 24 segments.
    if (env->vertexCount() == 51) {
        for (int first : {2, 27}) {
            for (int v = first; v < first + 24; ++v) segment(v, v + 1);
            segment(1, 2);
            segment(1, 26);
        }
    } else {
        // Otherwise the outline is two closed loops of 50 vertices, 1 to 50 and 51 to 100. The
        // extra segment after each run joins its last vertex to its first.
        for (int first : {1, 51}) {
            for (int v = first; v < first + 49; ++v) segment(v, v + 1);
            segment(first + 49, first);
        }
    }
    rect.mark(overlay);
    rect.mark(overlay);
}

void DrawViewOverlays(SimContext& ctx, ViewRecord& view, Overlay& overlay)
{
    if (view.originMarker) DrawOriginMarker(ctx, view, overlay);
    if (view.labelMode != 0) DrawObjectLabels(ctx, view, overlay);
    if (ctx.cell->connectionShown(ctx)) ctx.cell->drawConnections(ctx, view, overlay);
    if (ctx.envelopeClump && gfx::Clump::fromHandle(ctx.envelopeClump)) DrawEnvelopeOutline(ctx, view, overlay);
}

// The result 0 stands both for labels switched off and for an unknown window.
int GetLabel(WindowId window)
{
    ViewRecord* v = GetViewRecord(window);
    return v ? v->labelMode : 0;
}

// The mode is stored unchecked. A number that LabelText does not know, such as 11, shows "--" at
// the objects that pass its general tests.
int SetLabel(WindowId window, int mode)
{
    SimContext* ctx = currentSimContext();
    ViewRecord* v = GetViewRecord(window);
    if (!ctx || !v) return 0;
    v->labelMode = mode;
    DrawOneView(*ctx, *v);
    return 1;
}

// Succeeds whenever there is a current context, even if it has no view to change.
int SetLabelAll(int mode)
{
    SimContext* ctx = currentSimContext();
    if (!ctx) return 0;
    ctx->forEachView([&](ViewRecord& v) {
        v.labelMode = mode;
        DrawOneView(*ctx, v);
    });
    return 1;
}

int GetOrigin(WindowId window)
{
    ViewRecord* v = GetViewRecord(window);
    return v ? v->originMarker : 0;
}

int SetOrigin(WindowId window, int show)
{
    SimContext* ctx = currentSimContext();
    ViewRecord* v = GetViewRecord(window);
    if (!ctx || !v) return 0;
    v->originMarker = show;
    DrawOneView(*ctx, *v);
    return 1;
}

}  // namespace sim3d
