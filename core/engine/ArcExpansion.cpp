/*
 * Prepares arc blocks and turns those that cannot run whole into straight feed moves.
 * PrepareArcBlock checks the radii, pulls the end onto the start's circle and settles step, sweep
 * and segmentFlag; RecomputeArcAngles repeats only the angles and that choice. ArcExpansionFilter
 * reads the flag later: an unflagged arc passes through, a flagged one is replaced by a sequence
 * block that carries an ArcExpansion record. ArcExpansionStep then sends at most one block per
 * call to the queue set with SetArcSegmentQueue, and sends nothing until one is set.
 */
#include "core/engine/ArcExpansion.h"

#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/base/GeomLib.h"
#include "core/context/MachineContext.h"
#include "core/engine/EngineRecord.h"

#include <atomic>
#include <cmath>
#include <numbers>

namespace {

// Radius differences up to this are left in the arc; above it the end is moved and a straight move
// added.
constexpr double kCorrectionLimit = 0.001;
constexpr int32_t kWarningFlags = kMessageStopOnWarning | kMessageWait;

// Index 0 is the plane's first axis and 1 its second. r1 is measured at the start and r2 at the
// end, so they differ when the end is off the start's circle.
struct ArcGeometry {
    int first, second;
    double centre[2];  // absolute
    double start[2], end[2];
    double r1, r2;
};

ArcGeometry Geometry(const ArcData& a)
{
    ArcGeometry g;
    g.first = PlaneFirstAxis(a.plane);
    g.second = PlaneSecondAxis(a.plane);
    // The low four bits of kind hold the coordinate mode. An incremental centre counts from the
    // arc's start: start 10 and value -5 give centre 5.
    const bool relative = (a.centre.kind & 0xF) == CoordIncremental;
    const int axes[2] = {g.first, g.second};
    for (int i = 0; i < 2; ++i) {
        g.start[i] = a.start[axes[i]];
        g.end[i] = a.target.values[axes[i]];
        g.centre[i] = a.centre.values[axes[i]] + (relative ? a.start[axes[i]] : 0.0);
    }
    g.r1 = std::hypot(g.start[0] - g.centre[0], g.start[1] - g.centre[1]);
    g.r2 = std::hypot(g.end[0] - g.centre[0], g.end[1] - g.centre[1]);
    return g;
}

constexpr double kFullTurn = 2 * std::numbers::pi;

// The angle from one direction to the other the arc's way round.
double Sweep(double from, double to, bool clockwise)
{
    // Counterclockwise from 350 to 10 degrees gives -340, plus a full turn 20. Equal directions
    // give 0, never a full turn, so the caller must detect full circles first.
    const double sweep = clockwise ? from - to : to - from;
    return sweep < 0 ? sweep + kFullTurn : sweep;
}

// Step and sweep by the arc's resolution and direction; true for a full circle.
bool Angles(CommandBlock* arc, const ArcGeometry& g, const ArcSettings& s)
{
    ArcData& a = arc->arc;
    const double r = a.resolution;
    double stepDegrees = r > 0 ? r : (r < 0 && g.r1 > 0 ? -r / g.r1 : 1.0);
    if (arc->kind == BlockArcCw) stepDegrees = -stepDegrees;
    // The sign of stepAngle carries the direction while sweep stays positive, which is why
    // ArcSegmentCount takes the absolute value of their quotient.
    a.stepAngle = stepDegrees * std::numbers::pi / 180.0;

    const bool clockwise = arc->kind == BlockArcCw;
    const Vec2 from{g.start[0] - g.centre[0], g.start[1] - g.centre[1]};
    const Vec2 to{g.end[0] - g.centre[0], g.end[1] - g.centre[1]};
    double sweep = kFullTurn;
    if (!ArcEndsMeet(&from, &to, s.minDist)) {
        sweep = Sweep(VectorAngle(from.y, from.x), VectorAngle(to.y, to.x), clockwise);
        // Both ends may lie so close to one axis direction that the directions snap together: a short arc keeps
        // the sweep its true directions give.
        if (sweep * g.r1 < s.minDist) sweep = ArcSweep(&from, &to, !clockwise, s.minDist);
    }
    // A sweep within tolerance of a full turn is set to exactly that, so the stored value and the
    // returned flag agree.
    const bool full = std::fabs(sweep - kFullTurn) <= GetTolerance();
    a.sweep = full ? kFullTurn : sweep;
    return full;
}

bool IsHelix(const ArcData& a, double minDist)
{
    const unsigned plane = PlaneAxisMask(a.plane);
    for (int i = 0; i < kMaxAxes; ++i)
        if (!((plane >> i) & 1u) && ((a.target.mask >> i) & 1u) &&
            std::fabs(a.target.values[i] - a.start[i]) > minDist)
            return true;
    return false;
}

// Expects the absolute centre in g. An incremental centre is taken from a.start, so the block's
// start must be final before this call; the higher bits of kind are kept.
void SetCentre(ArcData& a, const ArcGeometry& g, bool relative)
{
    const int axes[2] = {g.first, g.second};
    for (int i = 0; i < 2; ++i) a.centre.values[axes[i]] = g.centre[i] - (relative ? a.start[axes[i]] : 0.0);
    a.centre.kind = (a.centre.kind & ~0xF) | (relative ? CoordIncremental : CoordAbsolute);
}

// Segment flag, small arcs and the form of the centre (steps 4 and 7 of the preparation).
void SegmentChoice(CommandBlock* arc, const ArcGeometry& g, bool full, const ArcSettings& s)
{
    ArcData& a = arc->arc;
    if (!a.segmentFlag && IsHelix(a, s.minDist)) a.segmentFlag = 1;
    if (!a.segmentFlag) {
        // sweep times radius is the arc length. The new step makes each segment 0.001 long: at
        // radius 2 the step is 0.0005 rad, so a length of 0.01 takes about 10 segments. The radius
        // test guards the division.
        if (s.smallArcs && !full && a.sweep * g.r1 <= s.smallArcLength && g.r1 > 0) {
            a.segmentFlag = 1;
            a.stepAngle = (arc->kind == BlockArcCw ? -0.001 : 0.001) / g.r1;
        }
    }
    // Runs after the flag is settled, because the flag picks the form: absolute for an arc to be
    // segmented, incremental for one that stays whole.
    SetCentre(a, g, !a.segmentFlag);
}

}  // namespace

void RecomputeArcAngles(CommandBlock* arc, const ArcSettings& settings)
{
    const ArcGeometry g = Geometry(arc->arc);
    const bool full = Angles(arc, g, settings);
    SegmentChoice(arc, g, full, settings);
    arc->arc.target.mask |= static_cast<uint8_t>(PlaneAxisMask(arc->arc.plane));
}

// Adds to the list in running order: warning, arc or its two halves, correction move. A bad arc
// also returns 0, since its error travels as a block in the list; only a failed clone returns an
// error code, and the arc is then neither listed nor freed here.
int PrepareArcBlock(BlockList* out, CommandBlock* arc, int compActive, const ArcSettings& settings)
{
    ArcData& a = arc->arc;
    const ArcGeometry g = Geometry(a);
    const double tol = GetTolerance();
    const double diff = std::fabs(g.r1 - g.r2);
    if (g.r1 <= tol || g.r2 <= tol || (diff > settings.maxRadiiDif && settings.warningsAreErrors)) {
        AddBlockToList(out, NewErrorBlock(arc, ErrBadArc, InterpErrorText(ErrBadArc).c_str()));
        return 0;
    }
    if (diff > settings.maxRadiiDif) AddBlockToList(out, NewMessageBlock(kWarningFlags, "Warning... Bad Arc.", 2));

    CommandBlock* correction = nullptr;
    if (diff > kCorrectionLimit) {
        // The arc ends on its own circle; a straight move takes the tool on to the programmed end.
        double from[kMaxAxes];
        for (int i = 0; i < kMaxAxes; ++i) from[i] = a.target.values[i];
        // Scales the end along its own radius: centre 0, r1 10 and an end at 10.01 give k of about
        // 0.999 and an end at 10. The check above has already refused an r2 near zero.
        const double k = g.r1 / g.r2;
        from[g.first] = g.centre[0] + (g.end[0] - g.centre[0]) * k;
        from[g.second] = g.centre[1] + (g.end[1] - g.centre[1]) * k;
        // Copied before a.target is overwritten below, so it still holds the programmed end. Among
        // the low four axes only those of the plane stay in the mask.
        AxisVector to = a.target;
        to.mask = static_cast<uint8_t>((to.mask & ~0xFu) | PlaneAxisMask(a.plane));
        to.kind = (to.kind & ~0xF) | CoordMachine;
        correction = NewFeedMoveBlock(&to, a.feed, from);
        a.target.values[g.first] = from[g.first];
        a.target.values[g.second] = from[g.second];
    }

    const ArcGeometry corrected = Geometry(a);
    const bool full = Angles(arc, corrected, settings);
    SegmentChoice(arc, corrected, full, settings);
    a.target.mask |= static_cast<uint8_t>(PlaneAxisMask(a.plane));

    if (full && compActive) {
        // Cloned before the arc is changed, so the second half keeps the original end as its
        // target.
        CommandBlock* second = CloneBlock(arc);
        if (!second) {
            if (correction) FreeBlock(correction);
            return ErrBlockOutOfMemory;
        }
        double mid[kMaxAxes];
        // Axes outside the plane are split evenly, Z from 0 to -4 passing -2; the plane axes go to
        // the point opposite the start, so centre 0 and start 10 give -10.
        for (int i = 0; i < kMaxAxes; ++i) mid[i] = (a.start[i] + a.target.values[i]) / 2;
        mid[g.first] = 2 * corrected.centre[0] - corrected.start[0];
        mid[g.second] = 2 * corrected.centre[1] - corrected.start[1];
        const bool relative = (a.centre.kind & 0xF) == CoordIncremental;
        for (int i = 0; i < kMaxAxes; ++i) {
            if ((a.target.mask >> i) & 1u) a.target.values[i] = mid[i];
            second->arc.start[i] = mid[i];
        }
        a.sweep /= 2;
        second->arc.sweep = a.sweep;
        // The second half starts elsewhere, so an incremental centre must be restated: with start
        // 10 and centre 5 the offset -5 becomes +5 from the midpoint 0.
        SetCentre(second->arc, corrected, relative);
        AddBlockToList(out, arc);
        AddBlockToList(out, second);
    } else {
        AddBlockToList(out, arc);
    }
    if (correction) AddBlockToList(out, correction);
    return 0;
}

int64_t ArcSegmentCount(double sweep, double step)
{
    if (step == 0) return 1;
    // Rounds up so that the steps cover the whole sweep: sweep 1.0 with step 0.3 gives 4 segments.
    const double n = std::ceil(std::fabs(sweep / step));
    return n < 1 ? 1 : static_cast<int64_t>(n);
}

void StartArcExpansion(ArcExpansion* e, const CommandBlock* arc, double minDist)
{
    const ArcData& a = arc->arc;
    const ArcGeometry g = Geometry(a);
    *e = ArcExpansion{};
    for (int i = 0; i < kMaxAxes; ++i) e->end[i] = a.target.values[i];
    e->feed = a.feed;
    e->first = g.first;
    e->second = g.second;
    e->remaining = e->count = ArcSegmentCount(a.sweep, a.stepAngle);
    e->cosine = std::cos(a.stepAngle);
    e->sine = std::sin(a.stepAngle);
    e->centre[0] = g.centre[0];
    e->centre[1] = g.centre[1];
    e->radius[0] = g.start[0] - g.centre[0];
    e->radius[1] = g.start[1] - g.centre[1];
    for (int i = 0; i < kMaxAxes; ++i) e->last[i] = a.start[i];
    const unsigned plane = PlaneAxisMask(a.plane);
    // The unrounded step count keeps the helix pitch: sweep 1.0, step 0.3 and travel 10 give 3 per
    // full step, leaving 1 for the shorter last segment. Dividing by the rounded 4 would give 2.5.
    const double exact = a.stepAngle != 0 ? std::fabs(a.sweep / a.stepAngle) : 1.0;
    e->segmentMask = plane;
    for (int i = 0; i < kMaxAxes; ++i) {
        if ((plane >> i) & 1u) continue;
        const double travel = a.target.values[i] - a.start[i];
        if (((a.target.mask >> i) & 1u) && std::fabs(travel) > minDist) {
            e->outOfPlane |= 1u << i;
            e->startValue[i] = a.start[i];
            e->increment[i] = travel / exact;
        }
    }
    e->segmentMask |= e->outOfPlane;
}

namespace {

constexpr double kArcRunOption = 16777216.0;  // machine flag 0x1000000 while segments of an arc run

std::atomic<ArcSegmentQueue> g_queue{nullptr};
std::atomic<const ArcSegmentShortcut*> g_shortcut{nullptr};

// G10 L5 H2 P<on> R16777216: the same check as a program's run-option line.
CommandBlock* ArcRunOptionBlock(int on) { return NewOptionBlock(5, 1, 1, 1, 2, on, kArcRunOption); }

}  // namespace

void SetArcSegmentQueue(ArcSegmentQueue queue) { g_queue.store(queue, std::memory_order_release); }

void SetArcSegmentShortcut(const ArcSegmentShortcut* shortcut)
{
    // Only the pointer is kept, so the object must outlive every step that may use it. Null turns
    // batching off.
    g_shortcut.store(shortcut, std::memory_order_release);
}

CommandBlock* ArcExpansionFilter(EngineRecord* engine, CommandBlock* arc)
{
    if (!arc->arc.segmentFlag) return arc;
    CommandBlock* sequence = NewSequenceBlock(0, nullptr, ArcExpansionStep);
    if (!sequence) return NewErrorBlock(arc, ErrBlockOutOfMemory, InterpErrorText(ErrBlockOutOfMemory).c_str());
    const double minDist = engine && engine->context ? engine->context->minDist : 0.0001;
    StartArcExpansion(MakeSequenceRecord<ArcExpansion>(sequence), arc, minDist);
    // Can be freed now because StartArcExpansion copied all it needs into the record.
    FreeBlock(arc);
    return sequence;
}

// Step 0 the option that marks the segments, then one segment per call, then the option that ends the mark.
int ArcExpansionStep(void* engineArg, BlockLink* item)
{
    auto* engine = static_cast<EngineRecord*>(engineArg);
    CommandBlock* sequence = AsBlock(item);
    if (!engine) return 1;  // the record lives in the block: nothing to free
    const ArcSegmentQueue queue = g_queue.load(std::memory_order_acquire);
    if (!queue) return 1;  // no engine attached yet: nowhere to send a segment
    // The progress kept between calls: 0 before the opening mark, 1 while segments run, -1 when
    // finished. It moves on only once the mark block exists, so a failed allocation is retried on
    // the next call.
    int32_t& step = sequence->sequence.flags;
    auto* e = static_cast<ArcExpansion*>(sequence->sequence.data);
    if (step < 0 || GetFreeBlockCount() == 0) return 1;  // no block to make one with: the next engine step tries again
    if (step == 0) {
        if (CommandBlock* mark = ArcRunOptionBlock(1)) {
            step = 1;
            queue(engine, mark);
        }
        return 1;
    }
    if (e->remaining > 0) {
        // An estimate or a verification takes the segments before the last at once; the last one carries them.
        const ArcSegmentShortcut* shortcut = g_shortcut.load(std::memory_order_acquire);
        const bool batched = shortcut && shortcut->takeAhead(engine, e);
        const ArcExpansion before = *e;
        double from[kMaxAxes];
        // Copied before NextArcSegment advances the record, since the segment starts where the
        // last one ended.
        for (int i = 0; i < kMaxAxes; ++i) from[i] = e->last[i];
        AxisVector target{};
        NextArcSegment(e, &target);
        CommandBlock* segment = NewFeedMoveBlock(&target, e->feed, from);
        if (!segment) {
            // Puts the record back so that the next call makes the same segment again instead of
            // skipping it; a batch is undone by the shortcut that took it.
            if (batched)
                shortcut->undo(engine, e);
            else
                *e = before;
            return 1;
        }
        segment->flags |= kBlockFlagArcSegment;
        // Read after NextArcSegment, so zero means that this segment is the last.
        if (e->remaining == 0) segment->flags |= kBlockFlagArcEnd;
        if (batched) shortcut->attach(segment);
        queue(engine, segment);
        return 1;
    }
    if (CommandBlock* mark = ArcRunOptionBlock(0)) {
        step = -1;
        queue(engine, mark);
    }
    return 1;
}
