/*
 * Keeps the table of conveyors in step with the scene and the layout file. Loading parses a
 * section into a record, has BuildConveyorTrack make the clump, hands the clump to the scene and
 * leaves the record and the clump's handle in a slot. Saving goes the other way, taking the
 * position from the placed track. Slots hold handles, not pointers, so saving and the lookups
 * resolve a handle first and pass over a slot whose track is gone. Slots may have gaps, which is
 * why used is tested before a record is read.
 */
#include "sim3d/CellSim/cim/Conveyors.h"

#include "sim3d/CellSim/cim/ConveyorTrack.h"
#include "sim3d/CellSim/cim/Palettes.h"

#include "sim3d/engine/CommandScanner.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include "platform/Profile.h"

#include <optional>
#include <sstream>

namespace sim3d {

namespace {

// Fields of a value split at blanks, commas and tabs.
std::vector<std::string> conveyorFields(const std::string& text)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '\t') {
            // Runs of separators make no empty fields: "4, 0.5" gives "4" and "0.5". The clear
            // matters after the move, which leaves cur in an unspecified state.
            if (!cur.empty()) out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

std::optional<double> conveyorReal(const std::string& s)
{
    // An unreadable number gives an empty optional, so the caller can refuse the conveyor instead
    // of taking it as 0.
    CommandScanner sc(s);
    auto v = sc.real();
    if (!v) return std::nullopt;
    return double(*v);
}

std::optional<int> conveyorInt(const std::string& s)
{
    CommandScanner sc(s);
    auto v = sc.integer();
    if (!v) return std::nullopt;
    return int(*v);
}

// The record of section "Conveyer%d", or null when a key it needs is missing or unreadable.
std::optional<ConveyorRecord> readConveyor(const plat::Profile& p, const std::string& section, float* x, float* z)
{
    ConveyorRecord rec;
    // The text "NULL" as default marks a missing key; a key that really holds it counts as missing
    // too.
    const std::string width = p.GetString(section, "Width", "NULL"), radius = p.GetString(section, "Radius", "NULL");
    const std::string direction = p.GetString(section, "Direction", "NULL"), basic = p.GetString(section, "Basic", "NULL");
    if (width == "NULL" || radius == "NULL" || direction == "NULL" || basic == "NULL") return std::nullopt;
    auto w = conveyorReal(width), r = conveyorReal(radius);
    auto d = conveyorInt(direction);
    const std::vector<std::string> f = conveyorFields(basic);
    // The seven fields of "Basic" are name, type name, internal id, external id, no-legs flag, x
    // and z, in the order SaveConveyors writes them.
    if (!w || !r || !d || f.size() < 7) return std::nullopt;
    rec.width = float(*w);
    rec.radius = float(*r);
    rec.direction = *d;
    // 31 characters and a terminator fill the 32-byte names of HostConveyorDescription.
    rec.name = f[0].substr(0, 31);
    rec.typeName = f[1].substr(0, 31);
    auto intId = conveyorInt(f[2]), extId = conveyorInt(f[3]), noLegs = conveyorInt(f[4]);
    auto px = conveyorReal(f[5]), pz = conveyorReal(f[6]);
    if (!intId || !extId || !noLegs || !px || !pz) return std::nullopt;
    rec.intId = *intId;
    rec.extId = *extId;
    rec.noLegs = *noLegs;
    *x = float(*px);
    *z = float(*pz);

    const int parts = p.GetInt(section, "Parts", 0);
    // Entries must run from 0 without a gap, since one missing or unreadable entry refuses the
    // whole conveyor. The upper limit keeps a damaged count from driving the loop.
    if (parts <= 0 || parts > 1000) return std::nullopt;
    for (int i = 0; i < parts; ++i) {
        const std::vector<std::string> pf = conveyorFields(p.GetString(section, format("Part%d", i), "NULL"));
        if (pf.size() < 2 || pf[0] == "NULL") return std::nullopt;
        auto kind = conveyorInt(pf[0]);
        auto len = conveyorReal(pf[1]);
        if (!kind || !len) return std::nullopt;
        // The kind is not checked here; BuildConveyorTrack decides whether it fits the direction
        // reached.
        rec.segments.push_back({*kind, float(*len)});
    }
    const int points = p.GetInt(section, "NumCTRLPt", 0);
    if (points <= 0 || points > 10000) return std::nullopt;
    for (int i = 0; i < points; ++i) {
        const std::vector<std::string> cf = conveyorFields(p.GetString(section, format("CTRLPt%d", i), "NULL"));
        if (cf.size() < 3 || cf[0] == "NULL") return std::nullopt;
        auto px2 = conveyorReal(cf[0]), pz2 = conveyorReal(cf[1]);
        auto st = conveyorInt(cf[2]);
        if (!px2 || !pz2 || !st) return std::nullopt;
        PathPoint pt;
        pt.x = float(*px2);
        pt.z = float(*pz2);
        // Station 0 is a plain path point, which gets no marker and no station object.
        pt.station = *st;
        rec.points.push_back(pt);
    }
    return rec;
}

WyObjectData trackRecord(const ConveyorRecord& rec)
{
    // The type name goes into the track's data because FindConveyorStation later accepts only a
    // track of type "CNV".
    WyObjectData data = WyObjectData::zeroed();
    data.setName(rec.name);
    data.setType(rec.typeName);
    data.intId = rec.intId;
    data.extId = rec.extId;
    data.showText = 1;
    data.color = -1;
    return data;
}

}  // namespace

int LoadConveyors(SimContext& ctx, CimState& cim, const std::string& path)
{
    // Emptied before the count is read, so a layout without conveyors leaves an empty table. Only
    // the table is reset; no track is taken out of the scene here.
    cim.conveyors = ConveyorTable();
    const plat::Profile p(path);
    const int count = p.GetInt("General", "NumConveyers", 0);
    if (count <= 0) return 0;
    // The table has ten slots: a larger count cannot be held.
    const int n = count < kConveyorSlots ? count : kConveyorSlots;
    for (int i = 0; i < n; ++i) {
        // The slot is claimed before its section is read, so a refused conveyor still uses one up.
        const int slotIndex = ++cim.conveyors.lastUsed;
        ConveyorSlot& slot = cim.conveyors.slots[std::size_t(slotIndex)];
        float x = 0, z = 0;
        std::optional<ConveyorRecord> rec = readConveyor(p, format("Conveyer%d", i), &x, &z);
        if (!rec) continue;  // an incomplete conveyor leaves its slot empty
        gfx::ClumpPtr track = BuildConveyorTrack(ctx, *rec, x, z);
        // A track that cannot be built ends the load: later sections are not read and no paths are
        // prepared, while conveyors already placed stay.
        if (!track) return 0;
        attachRecord(*track, trackRecord(*rec));
        // The record is moved only after the track and its data were made from it; from here on
        // slot.record is the one to read.
        slot.record = std::move(*rec);
        gfx::Clump* placed = ctx.scene->add(std::move(track));
        slot.used = true;
        slot.track = placed->handle();
        RedrawAllViews(ctx);
        PostToHost(ctx, kWmSimConveyorCreated, 0, slot.record.intId);
    }
    // Runs once after the loop, when the tracks are all in the scene.
    if (globals().mode == kModeCimSimulation) PrepareConveyorPaths(ctx, cim);
    return 1;
}

void SaveConveyors(SimContext& ctx, CimState& cim, const std::string& path)
{
    plat::Profile p(path);
    const double speed = p.GetDouble("Conveyers", "DefaultSpeed", 0.2);
    plat::ProfileBatch batch;
    int written = 0;
    for (int s = 0; s <= cim.conveyors.lastUsed && s < kConveyorSlots; ++s) {
        ConveyorSlot& slot = cim.conveyors.slots[std::size_t(s)];
        gfx::Clump* track = gfx::Clump::fromHandle(slot.track);
        if (!slot.used || !track) continue;
        const ConveyorRecord& r = slot.record;
        // Sections are numbered by what is written, not by slot, which closes gaps: used slots 0
        // and 2 become "Conveyer0" and "Conveyer1", with a count of 2.
        const std::string sec = format("Conveyer%d", written++);
        batch.WriteString(sec, "Width", format("%f", double(r.width)));
        batch.WriteString(sec, "Radius", format("%f", double(r.radius)));
        // A length of 4 at speed 0.2 takes 20; speed 0 gives 0 instead of a division by zero.
        const double cycle = speed != 0 ? ConveyorTrackLength(r) / speed : 0;
        batch.WriteString(sec, "CycleTime", format("%f.2", cycle));
        batch.WriteString(sec, "Direction", format("%d", int(r.direction)));
        // Read from the track itself, so a conveyor moved since loading is saved where it stands
        // now. The height is not saved, as BuildConveyorTrack sets it from constants.
        const gfx::Vec3 o = track->worldOrigin();
        batch.WriteString(sec, "Basic", format("%s,%s,%d,%d,%d,%f,%f", r.name.c_str(), r.typeName.c_str(), int(r.intId),
                                               int(r.extId), int(r.noLegs), double(o.x), double(o.z)));
        batch.WriteString(sec, "Parts", format("%d", int(r.segments.size())));
        for (std::size_t i = 0; i < r.segments.size(); ++i)
            batch.WriteString(sec, format("Part%d", int(i)),
                              format("%d,%f", int(r.segments[i].kind), double(r.segments[i].length)));
        batch.WriteString(sec, "NumCTRLPt", format("%d", int(r.points.size())));
        for (std::size_t i = 0; i < r.points.size(); ++i)
            batch.WriteString(sec, format("CTRLPt%d", int(i)),
                              format("%f,%f,%d", double(r.points[i].x), double(r.points[i].z), int(r.points[i].station)));
    }
    // LoadConveyors reads no section past this count, so higher-numbered ones left from an earlier
    // save are ignored.
    batch.WriteString("General", "NumConveyers", format("%d", written));
    (void)ctx;
    p.Apply(batch);
}

bool DestroyConveyor(SimContext& ctx, CimState& cim, gfx::Clump& track)
{
    for (ConveyorSlot& slot : cim.conveyors.slots) {
        if (!slot.used || slot.track != track.handle()) continue;
        // The slot is freed before the clump. On success the caller's reference is dead and must
        // not be used again; lastUsed stays as it is, so the lookups still reach later slots.
        slot = ConveyorSlot();
        gfx::Clump::destroy(&track);
        RedrawAllViews(ctx);
        return true;
    }
    // The caller still frees the conveyor's data and removes it from the scene.
    ShowEngineMessage(kLevelInternalError, "Cannot find conveyer on list.");
    return false;
}

ConveyorSlot* FindConveyorSlot(CimState& cim, int extId)
{
    ConveyorSlot* found = nullptr;
    for (int s = 0; s <= cim.conveyors.lastUsed && s < kConveyorSlots; ++s) {
        ConveyorSlot& slot = cim.conveyors.slots[std::size_t(s)];
        // The search does not stop at a match, so of several conveyors with the same identifier
        // the last slot wins.
        if (slot.used && slot.record.extId == extId && gfx::Clump::fromHandle(slot.track)) found = &slot;
    }
    return found;
}

gfx::Clump* FindConveyorStation(CimState& cim, int extId, int tag)
{
    ConveyorSlot* slot = FindConveyorSlot(cim, extId);
    if (!slot) return nullptr;
    // Cannot be null here, since FindConveyorSlot returns only slots whose handle resolves.
    gfx::Clump* track = gfx::Clump::fromHandle(slot->track);
    const WyObjectData* r = recordOf(track);
    if (!r || !r->isType("CNV")) return nullptr;
    // Only direct children are searched, and the first with the tag is taken.
    for (int i = 0; i < track->childCount(); ++i)
        if (track->child(i)->tag() == tag) return track->child(i);
    return nullptr;
}

}  // namespace sim3d
