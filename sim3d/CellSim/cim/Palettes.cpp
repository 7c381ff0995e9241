/*
 * Runs the palettes on the cell's conveyors. PrepareConveyorPaths must come first: it refines each
 * path, works out the step interval and writes into the station records the point index that the
 * palette commands look up. StopPalette, ReleasePalette and PassPalette set a palette on a
 * station's point, creating it on first use, and StepConveyors advances the rest with time through
 * MovePalettes. Two records have to agree: the palette's own point index, and the occupant and
 * stopped marks on the path points.
 */
#include "sim3d/CellSim/cim/Palettes.h"

#include "sim3d/CellSim/cim/ConveyorTrack.h"
#include "sim3d/CellSim/cim/Conveyors.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Modeller.h"

#include "platform/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace sim3d {

namespace {

// Upper limit on catching up after a long pause; steps beyond it are dropped, not saved for the
// next call.
constexpr int kMaxStepsPerTick = 8;
// How many points ahead must be unoccupied before a palette moves up by one.
constexpr int kPaletteGap = 5;

// Palette numbers index the slot's handle array directly, so the commands check them here first.
bool validPalette(int p) { return p >= 0 && p < kPalettesPerConveyor; }

gfx::Clump* paletteClump(const ConveyorSlot& slot, int p)
{
    return gfx::Clump::fromHandle(slot.palettes[std::size_t(p)]);
}

WyObjectData* paletteRecord(gfx::Clump* palette)
{
    return recordOf(palette);
}

// The point index a palette stands on (kept in its record's link word).
int& paletteIndex(gfx::Clump& palette)
{
    // Dereferences the record without a test, so it may be called only for palettes that carry
    // one, as those from createPalette do. It returns a reference because callers also write the
    // index.
    return paletteRecord(&palette)->link;
}

// Shows the palette at point i, turned along the path; ctx (when given) hears of a point that is not there.
void placePalette(SimContext* ctx, gfx::Clump& palette, const ConveyorSlot& slot, int i)
{
    const std::vector<PathPoint>& pts = slot.record.points;
    const int n = int(pts.size());
    if (i < 0 || i >= n) {
        if (ctx) SendLineMsg(ctx, format("CTRL point %d not valid in conveyer %s.", i, slot.record.name.c_str()));
        return;
    }
    const PathPoint& a = pts[std::size_t(i)];
    // The last point takes the first as its successor, since the path is a closed loop.
    const PathPoint& b = pts[std::size_t((i + 1) % n)];
    double angle = 0;
    // Neighbours closer than 0.0005 on both axes give no usable direction, so the angle stays 0.
    // Otherwise it is measured from the next point back to this one: a next point in +X gives 180,
    // one in -X gives 0.
    if (std::fabs(b.x - a.x) > 0.0005f || std::fabs(b.z - a.z) > 0.0005f)
        angle = std::atan2(a.z - b.z, a.x - b.x) * 180.0 / std::numbers::pi;
    gfx::Matrix m = gfx::Matrix::translation({a.x, a.y, a.z});
    m.rotate({0, 1, 0}, float(-angle), gfx::Combine::Precat);
    palette.setJoint(m);
}

// The track owns the new clump and the slot keeps just its handle. Returns null if the track is
// gone or the block can't be built.
gfx::Clump* createPalette(ConveyorSlot& slot, int p)
{
    gfx::Clump* track = gfx::Clump::fromHandle(slot.track);
    if (!track) return nullptr;
    gfx::Modeller m;
    m.beginClump();
    m.setSurface(0.1f, 0.2f, 0.2f);
    m.setColor(1, 1, 1);
    m.block({0.22f, 0.01f, 0.18f});
    gfx::ClumpPtr c = m.endClump();
    if (!c) return nullptr;
    c->setTag(p + kPaletteTagBase);
    WyObjectData data = WyObjectData::zeroed();
    data.setType("PALETTE");
    data.uniformScale = p;  // the palette number
    // putAt relies on -1 to see that there is no old point to free.
    data.link = -1;         // the point it stands on: none yet
    data.color = -1;
    attachRecord(*c, data);
    gfx::Clump* placed = track->addChild(std::move(c));
    slot.palettes[std::size_t(p)] = placed->handle();
    return placed;
}

void freePathPoint(PathPoint& pt)
{
    pt.occupant = -1;
    pt.stopped = 0;
}

struct StationPoint {
    ConveyorSlot* slot = nullptr;
    int index = -1;
};

// The conveyor slot and the path index of a station; index -1 when it is not found.
StationPoint findStation(CimState& cim, int conveyor, int station)
{
    StationPoint sp;
    gfx::Clump* st = FindConveyorStation(cim, conveyor, station);
    const WyObjectData* r = recordOf(st);
    if (!st || !r || !r->isType("STATION")) return sp;
    sp.slot = FindConveyorSlot(cim, conveyor);
    const int i = r->link;
    // The slot may be set even when the index is -1, so callers have to test the index.
    if (!sp.slot || i < 0 || i >= int(sp.slot->record.points.size())) return sp;
    sp.index = i;
    return sp;
}

// Leaves a palette's old point (only when it is its occupant) and puts it at the station as a
// running (stopped 0) or held (1) palette.
void putAt(SimContext& ctx, ConveyorSlot& slot, gfx::Clump& palette, int p, int j, int stopped)
{
    std::vector<PathPoint>& pts = slot.record.points;
    const int old = paletteIndex(palette);
    // The old point is freed before the new one is taken. On a release both are the same point,
    // and freeing it afterwards would erase the fresh entry. A point claimed by another palette is
    // left alone.
    if (old >= 0 && old < int(pts.size()) && pts[std::size_t(old)].occupant == p) freePathPoint(pts[std::size_t(old)]);
    paletteIndex(palette) = j;
    placePalette(&ctx, palette, slot, j);
    pts[std::size_t(j)].occupant = p;
    pts[std::size_t(j)].stopped = std::int16_t(stopped);
}

}  // namespace

// Meant to run once on a freshly loaded path, as each call refines the points again: 10 become 19,
// and a second call would make 37.
void PrepareConveyorPaths(SimContext& ctx, CimState& cim)
{
    const plat::Profile p(ctx.layoutPath);
    const bool inverse = p.GetString("Conveyers", "Inverse", "0") != "0";
    for (int s = 0; s <= cim.conveyors.lastUsed && s < kConveyorSlots; ++s) {
        ConveyorSlot& slot = cim.conveyors.slots[std::size_t(s)];
        // Forgets the handles of earlier palettes, in unused slots too; the clumps themselves
        // aren't removed here.
        slot.palettes = {};
        if (!slot.used) continue;
        std::vector<PathPoint>& pts = slot.record.points;
        if (pts.empty()) continue;
        std::vector<PathPoint> dense;
        dense.reserve(pts.size() * 2);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            dense.push_back(pts[i]);
            // A midpoint goes between neighbours but not between the last point and the first, so
            // n points become 2n - 1.
            if (i + 1 < pts.size()) {
                PathPoint mid;
                mid.x = (pts[i].x + pts[i + 1].x) / 2;
                mid.z = (pts[i].z + pts[i + 1].z) / 2;
                dense.push_back(mid);
            }
        }
        if (inverse) {
            // The reversal has to come before the station indices are stored below, or they would
            // point at the wrong places.
            std::reverse(dense.begin(), dense.end());
            if (gfx::Clump* track = gfx::Clump::fromHandle(slot.track)) MapTrackTexturesInverse(*track);
        }
        pts = std::move(dense);
        const double cycle = std::atof(p.GetString(format("Conveyer%d", s), "CycleTime", "20.0").c_str());
        // The cycle time in seconds is spread over the refined points: 20 s over 19 points gives
        // 1052 ms a step. The result is kept in the cell state, so StepConveyors moves all
        // conveyors at one pace. A value that is not finite, not positive or too large becomes 0,
        // which switches stepping off.
        const double interval = cycle * 1000.0 / double(pts.size());
        cim.paletteInterval = cim.paletteBaseInterval =
            std::isfinite(interval) && interval > 0 && interval < 1e9 ? int(interval) : 0;
        for (PathPoint& pt : pts) {
            pt.y = 0.06f;
            freePathPoint(pt);
        }
        bool anyStation = false;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            if (!pts[i].station) continue;
            anyStation = true;
            gfx::Clump* st = FindConveyorStation(cim, slot.record.extId, pts[i].station);
            // This is the index findStation reads back later.
            if (WyObjectData* r = recordOf(st)) r->link = int(i);
        }
        if (!anyStation) SendLineMsg(&ctx, "No station found at CTRL point list.");
    }
    cim.lastConveyorStep = tickCountMs();
    RedrawAllViews(ctx);
}

int StopPalette(SimContext& ctx, CimState& cim, int p, int c, int s)
{
    if (!validPalette(p)) {
        SendLineMsg(&ctx, format("Cannot stop palette %d, Not a valid ID.", p));
        return 0;
    }
    StationPoint sp = findStation(cim, c, s);
    if (sp.index < 0) {
        SendLineMsg(&ctx, format("Cannot stop palette %d, Station not found.", p));
        return 0;
    }
    ConveyorSlot& slot = *sp.slot;
    std::vector<PathPoint>& pts = slot.record.points;
    PathPoint& pt = pts[std::size_t(sp.index)];
    // Another palette on the point is shown one point on; in the data it stays and waits.
    if (pt.occupant >= 0 && pt.occupant != p)
        if (gfx::Clump* other = paletteClump(slot, pt.occupant))
            placePalette(&ctx, *other, slot, (sp.index + 1) % int(pts.size()));
    // A station that already holds a palette refuses another stop, even for the same palette.
    if (pt.stopped) {
        SendLineMsg(&ctx, format("Cannot stop palette %d, Palette is stopped at station.", p));
        return 0;
    }
    gfx::Clump* palette = paletteClump(slot, p);
    if (!palette && !(palette = createPalette(slot, p))) {
        SendLineMsg(&ctx, format("Cannot create palette %d or it's data.", p));
        return 0;
    }
    putAt(ctx, slot, *palette, p, sp.index, 1);
    return 1;
}

namespace {

// Shared by release and pass. An existing palette can be released only from the point where it is
// held as occupant. A pass, or the release of a palette not yet created, needs an empty point with
// nothing held there.
int releaseOrPass(SimContext& ctx, CimState& cim, int p, int c, int s, bool release)
{
    const char* verb = release ? "release" : "pass";
    if (!validPalette(p)) {
        SendLineMsg(&ctx, format("Cannot %s palette %d, Not a valid ID.", verb, p));
        return 0;
    }
    StationPoint sp = findStation(cim, c, s);
    if (sp.index < 0) {
        SendLineMsg(&ctx, format("Cannot %s palette %d, Station not found.", verb, p));
        return 0;
    }
    ConveyorSlot& slot = *sp.slot;
    PathPoint& pt = slot.record.points[std::size_t(sp.index)];
    gfx::Clump* palette = paletteClump(slot, p);
    if (release && palette) {
        if (!pt.stopped) {
            SendLineMsg(&ctx, format("Cannot release palette %d, Palette is not stopped.", p));
            return 0;
        }
        if (pt.occupant != p) {
            SendLineMsg(&ctx, format("Cannot release palette %d, Palette is not at conveyer list.", p));
            return 0;
        }
    } else {
        // A release onto a held point is let through here so that the next test can answer with
        // its own message.
        if (pt.occupant >= 0 && !(release && pt.stopped)) {
            SendLineMsg(&ctx, format("Cannot %s palette %d, Station isn't empty.", verb, p));
            return 0;
        }
        if (pt.stopped) {
            SendLineMsg(&ctx, release ? format("Cannot release palette %d, Other palette is stopped at station.", p)
                                      : format("Cannot pass palette %d, Palette is stopped at station.", p));
            return 0;
        }
        if (!palette) {
            palette = createPalette(slot, p);
            if (!palette) {
                SendLineMsg(&ctx, format("Cannot create palette %d or it's data.", p));
                return 0;
            }
        }
    }
    putAt(ctx, slot, *palette, p, sp.index, 0);
    // Moves the whole conveyor one step, not just this palette. A 0 can therefore also mean that
    // nothing could move, although the palette was put on the station as a running one.
    return MovePalettes(slot);
}

}  // namespace

int ReleasePalette(SimContext& ctx, CimState& cim, int p, int c, int s)
{
    return releaseOrPass(ctx, cim, p, c, s, true);
}

int PassPalette(SimContext& ctx, CimState& cim, int p, int c, int s)
{
    return releaseOrPass(ctx, cim, p, c, s, false);
}

int MovePalettes(ConveyorSlot& slot)
{
    std::vector<PathPoint>& pts = slot.record.points;
    const int n = int(pts.size());
    if (n == 0) return 0;
    int moved = 0;
    for (int p = 0; p < kPalettesPerConveyor; ++p) {
        gfx::Clump* palette = paletteClump(slot, p);
        if (!palette) continue;
        const int i = paletteIndex(*palette);
        if (i < 0 || i >= n) continue;
        // Tests the occupant as well, so a palette displaced from a station by StopPalette isn't
        // held by the mark of the one that took its place.
        if (pts[std::size_t(i)].stopped && pts[std::size_t(i)].occupant == p) continue;
        bool free = true;
        // On a path of five points or fewer the look-ahead wraps round to the palette's own point,
        // so an occupant there blocks itself.
        for (int k = 1; k <= kPaletteGap && free; ++k) free = pts[std::size_t((i + k) % n)].occupant < 0;
        // A station five points ahead halts the palette: with one at 20 it waits at 15 until a
        // stop or pass command puts it on the station.
        if (!free || pts[std::size_t((i + kPaletteGap) % n)].station) continue;
        // Clears the point only if this palette is its occupant, so a displaced one doesn't wipe
        // out the entry of the palette now standing there.
        if (pts[std::size_t(i)].occupant == p) freePathPoint(pts[std::size_t(i)]);
        const int next = (i + 1) % n;
        paletteIndex(*palette) = next;
        pts[std::size_t(next)].occupant = p;
        placePalette(nullptr, *palette, slot, next);
        moved = 1;
    }
    return moved;
}

int StepConveyors(CimState& cim)
{
    if (cim.paletteInterval <= 0) return 0;
    const std::int64_t now = tickCountMs();
    // Whole intervals since the last step. With 1000 ms, 2500 ms elapsed give 2 steps, and the
    // other 500 are dropped because the time mark is set to now. When no interval has passed the
    // mark stays, so short ticks add up.
    std::int64_t k = (now - cim.lastConveyorStep) / cim.paletteInterval;
    if (k <= 0) return 0;
    if (k > kMaxStepsPerTick) k = kMaxStepsPerTick;
    cim.lastConveyorStep = now;
    int moved = 0;
    for (std::int64_t step = 0; step < k; ++step)
        for (int s = 0; s <= cim.conveyors.lastUsed && s < kConveyorSlots; ++s)
            if (cim.conveyors.slots[std::size_t(s)].used) moved |= MovePalettes(cim.conveyors.slots[std::size_t(s)]);
    return moved;
}

}  // namespace sim3d
