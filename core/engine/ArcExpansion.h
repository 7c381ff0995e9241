#pragma once
// Preparing arc blocks for the controller (radius check, end-point correction, step and sweep angles, full
// circles) and breaking an arc into straight segments.

#include "core/base/BlockList.h"
#include "core/base/CommandBlock.h"
#include "core/language/ArcSettings.h"

#include <cstdint>

// Appends the arc, or what replaces it, to out: an error block (block error 6) for a radius within the
// tolerance or, with warnings as errors, radii that differ by more than maxRadiiDif; otherwise a warning
// message first when they differ, the arc (two halves for a full circle while compensation is active) and a
// straight correction move when the radii differ by more than 0.001. Returns 0, or 8 when the second half could
// not be made. The arc's centre must be absolute or relative to its start; it leaves relative to its start
// unless the arc is broken into segments.
int PrepareArcBlock(BlockList* out, CommandBlock* arc, int compActive, const ArcSettings& settings);

// Step, sweep and segment flag of an arc whose points were moved (cutter compensation): the rules of
// PrepareArcBlock without radius checks, correction or splitting.
void RecomputeArcAngles(CommandBlock* arc, const ArcSettings& settings);

// One arc being broken into segments. The segment count is a 64-bit number: arcs of any length are made
// whole and end on their end point.
struct ArcExpansion {
    double end[4] = {};            // the arc's end point: the last segment goes exactly there
    double feed = 0;
    int64_t remaining = 0;
    int first = 0, second = 0;
    unsigned segmentMask = 0;
    int64_t count = 0;             // segments in all
    unsigned outOfPlane = 0;       // out-of-plane axes that move
    double startValue[4] = {};     // where the out-of-plane axes start
    double increment[4] = {};      // per whole step angle, for the out-of-plane axes
    double cosine = 1, sine = 0;
    double radius[2] = {};         // current radius vector in the plane
    double centre[2] = {};
    double last[4] = {};           // the last point reached
    bool firstSegment = true;
};

int64_t ArcSegmentCount(double sweep, double step);
// An out-of-plane axis after `made` whole steps: its share of the travel for the angle swept so far, so that a
// helix keeps its depth in step with its angle (the short remainder of the sweep belongs to the last segment,
// which goes to the end point itself).
inline double OutOfPlaneValue(const ArcExpansion& e, int axis, double made)
{
    return e.startValue[axis] + made * e.increment[axis];
}
// Readies the expansion of a prepared arc (its centre absolute or relative to its start).
void StartArcExpansion(ArcExpansion* expansion, const CommandBlock* arc, double minDist);
// The next segment's end (machine coordinates, naming the segment axes); false once the arc is done. The last
// segment ends exactly on the arc's end point. Inline: an arc of big programs has thousands of segments.
inline bool NextArcSegment(ArcExpansion* e, AxisVector* target)
{
    if (e->remaining <= 0) return false;
    --e->remaining;
    double values[kMaxAxes];
    for (int i = 0; i < kMaxAxes; ++i) values[i] = e->last[i];
    if (e->remaining == 0) {
        for (int i = 0; i < kMaxAxes; ++i)
            if ((e->segmentMask >> i) & 1u) values[i] = e->end[i];
    } else {
        const double x = e->radius[0], y = e->radius[1];
        e->radius[0] = e->cosine * x - e->sine * y;
        e->radius[1] = e->sine * x + e->cosine * y;
        values[e->first] = e->centre[0] + e->radius[0];
        values[e->second] = e->centre[1] + e->radius[1];
        const double made = static_cast<double>(e->count - e->remaining);
        for (int i = 0; i < kMaxAxes; ++i)
            if ((e->outOfPlane >> i) & 1u) values[i] = OutOfPlaneValue(*e, i, made);
    }
    e->firstSegment = false;
    for (int i = 0; i < kMaxAxes; ++i) e->last[i] = values[i];
    SetAxisVector(target, values, e->segmentMask, CoordMachine);
    return true;
}

// The block filter of kinds 5 and 6: an arc without the segment flag passes unchanged; one with it becomes a
// sequence block that ArcExpansionStep turns into straight feed moves (marked as arc segments), one per call,
// between two run-option blocks (G10 L5 H2) that set and then clear machine flag 0x1000000.
CommandBlock* ArcExpansionFilter(EngineRecord* engine, CommandBlock* arc);
int ArcExpansionStep(void* engine, BlockLink* sequence);

// Where ArcExpansionStep sends what it makes. The pipeline hands the expansion its queue as it attaches an engine;
// the arc batch (core/engine/ArcSegmentBatch.h) hands it a shortcut once an estimate or a verification names its
// handler, which takes the segments before the last ahead and hangs them on the last one. So the arithmetic of
// arcs, which cutter compensation and the arc batch build on, calls nothing that stands on it.
using ArcSegmentQueue = int (*)(EngineRecord* engine, CommandBlock* block);
void SetArcSegmentQueue(ArcSegmentQueue queue);
struct ArcSegmentShortcut {
    bool (*takeAhead)(EngineRecord* engine, ArcExpansion* expansion);  // false: segment by segment
    void (*attach)(CommandBlock* lastSegment);
    void (*undo)(EngineRecord* engine, ArcExpansion* expansion);       // the last segment could not be made
};
void SetArcSegmentShortcut(const ArcSegmentShortcut* shortcut);
