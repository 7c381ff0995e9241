/*
 * Works out where an object sits on a device and which world point a robot must reach for it.
 * DeviceAttachPoint finds the device, checks the position against the type's capacity, then picks
 * a rule by type name: a fixed table, a grid formula, or a tagged part of the model.
 * DeviceTargetPoint builds on it and turns the offset into a world point, but handles conveyors
 * itself, through their palettes. In both, a null holder means refusal and has to be tested before
 * the other fields are used.
 */
#include "sim3d/CellSim/cim/DevicePlaces.h"

#include "sim3d/CellSim/cim/Conveyors.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectTypeTable.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/WyObjectData.h"

#include <cmath>
#include <numbers>

namespace sim3d {

namespace {

constexpr double kPlaceDegToRad = std::numbers::pi / 180.0;

// A world point in the device's frame.
gfx::Vec3 inDeviceFrame(const gfx::Clump& device, gfx::Vec3 world)
{
    const auto inv = device.localToWorld().inverse();
    // A transform without an inverse gives the world point back unchanged.
    return inv ? inv->transformPoint(world) : world;
}

gfx::Vec3 raised(gfx::Vec3 v, float dy)
{
    return {v.x, v.y + dy, v.z};
}

}  // namespace

AttachPoint DeviceAttachPoint(SimContext& ctx, int device, int p)
{
    AttachPoint out;
    gfx::Clump* dev = FindObjectByExtId(ctx, device);
    const WyObjectData* r = recordOf(dev);
    if (!dev || !r) {
        SendLineMsg(&ctx, format("Cannot find device %d.", device));
        return out;
    }
    const std::string type(r->typeText()), name(r->nameText());
    const ObjectType* row = objectTypeRow(ObjectTypeIndex(type));
    // A type without a row counts as capacity 0 and is refused below.
    const int capacity = row ? row->capacity : 0;
    const gfx::Vec3 attach = row ? row->servicePoint : gfx::Vec3{};
    if (capacity == 0) {
        SendLineMsg(&ctx, format("Cannot attach to a %s device.", type.c_str()));
        return out;
    }
    // Only the upper end is checked, and only for devices with several places. With capacity 1 the
    // index passes unchecked, and low values are left to the branches below.
    if (capacity > 1 && p > capacity) {
        SendLineMsg(&ctx, format("Cannot attach to a %s device. Index %d to high.", type.c_str(), p));
        return out;
    }
    auto badIndex = [&](const std::string& what) {
        SendLineMsg(&ctx, format("Cannot attach. Index for %s cannot be %d.", what.c_str(), p));
        // Returns a fresh result, because out.holder is already set by the time a branch refuses.
        return AttachPoint{};
    };
    out.holder = dev;
    const DeviceKind* kind = nullptr;
    if (int k = DeviceKindIndex(type); k >= 0) kind = &globals().deviceKinds[std::size_t(k)];
    auto taggedOrigin = [&](int tag, gfx::Vec3* v) {
        gfx::Clump* part = dev->findTagged(tag);
        // The device itself may carry the tag; it is turned down, as its own origin is not a place
        // on it. On false, *v is untouched.
        if (!part || part == dev) return false;
        *v = inDeviceFrame(*dev, part->worldOrigin());
        return true;
    };
    if (type == "PROCST") {
        // Position 2 has a fixed place; any other index gets the type's service point, raised by
        // 0.001.
        out.offset = p == 2 ? gfx::Vec3{0, 0.7f, 0} : raised(attach, 0.001f);
        out.angle = 180;
    } else if (type == "PNEUST") {
        static constexpr gfx::Vec3 places[4] = {
            {-0.1725f, 0.88f, 0.412f}, {0.0075f, 0.88f, 0.412f}, {0.13f, 0.8585f, -0.145f}, {0.025f, 0.805f, -0.145f}};
        // Other positions have no place of their own: the station's origin.
        if (p >= 1 && p <= 4) out.offset = places[p - 1];
        out.angle = p == 4 ? 90 : 0;
    } else if (type == "HYDRAST") {
        // Places are parts tagged 200 + p, so position 3 is the part tagged 203.
        if (!taggedOrigin(p + 200, &out.offset)) return badIndex(name);
        out.offset.y += 0.0125f;
    } else if (type == "SQRAS") {
        if (!taggedOrigin(p + 100, &out.offset)) return badIndex(name);
        // Positions above 36 are turned half round.
        out.angle = p > 36 ? 180 : 0;
    } else if (type == "36ASRS" || type == "72ASRS") {
        gfx::Clump* first = dev->firstChild();
        // Cells are sought under the first child only, not in the whole device.
        gfx::Clump* cell = first ? first->findTagged(p + 100) : nullptr;
        if (!cell) return badIndex(name);
        const gfx::Box b = cell->worldBounds();
        // The place is the middle of the cell's bounds, not its origin, taken into the device's
        // frame and raised by 0.0051.
        out.offset = raised(inDeviceFrame(*dev, (b.min + b.max) * 0.5f), 0.0051f);
        out.angle = p < 37 ? 90 : -90;
    } else if (type == "USERROB1") {
        gfx::Clump* part = dev->findTagged(p + 100);
        if (!part) return badIndex(name);
        out.offset = part->worldOrigin() - dev->worldOrigin();
    } else if (type == "M2AS") {
        if (p != 1 && p != 2) {
            SendLineMsg(&ctx, "Cannot attach. Index for M2AS Should be 1 or 2.");
            return AttachPoint{};
        }
        out.offset = raised(attach, 0.001f);
        if (p == 2) out.offset.x += 0.23f;
    } else if (type == "M4AS" || type == "M6AS") {
        if (p < 1 || p > (type == "M4AS" ? 4 : 6)) return badIndex(type);
        const int k = (p - 1) / 2;
        // Two places to a row, odd ones at +x, each row higher and further back. Position 3 has k
        // = 1 and lies at (0.1, 0.166, -0.16).
        out.offset = {p % 2 ? 0.1f : -0.1f, 0.036f + 0.13f * float(k), -0.095f - 0.065f * float(k)};
        out.angle = 180;
    } else if (type == "NXMAS") {
        // For this type the data's link holds the number of columns and uniformScale the number of
        // rows. Both must be at least 1 before c is used as a divisor. With 4 columns, position 6
        // is column 1 of row 1: x = 0.348, y = 0.158.
        const int c = r->link, rows = r->uniformScale;
        if (c < 1 || rows < 1 || p < 1 || p > c * rows) return badIndex(name);
        out.offset = {0.11f + 0.238f * float((p - 1) % c), 0.02f + 0.138f * float((p - 1) / c), 0};
    } else if (type == "RACK") {
        if (p < 1 || p > 9) return badIndex(name);
        // A 3 by 3 grid centred on the rack: position 1 is at x and z -0.06, position 5 in the
        // middle.
        out.offset = {0.06f * float((p - 1) % 3) - 0.06f, 0.02f, 0.06f * float((p - 1) / 3) - 0.06f};
    } else if (type == "WYXY" || type == "WY_X" || type.starts_with("LSB")) {
        const int tag = kind ? kind->partTags[type.starts_with("LSB") ? 2 : 3] : 0;
        // A type without a device kind, or with no tag set, ends in the same refusal as a missing
        // part.
        gfx::Clump* part = tag > 0 ? dev->findTagged(tag) : nullptr;
        if (!part) {
            SendLineMsg(&ctx, format("Cannot find Tag3rd at %s.", name.c_str()));
            return AttachPoint{};
        }
        // The part becomes the holder instead of the device, so the offset is in the part's frame
        // and the object goes where the part goes.
        out.holder = part;
        out.offset = raised(attach, type.starts_with("LSB") ? 0.001f : 0.006f);
    } else if (type == "RTABLE") {
        if (p < 1 || p > 6) return badIndex(name);
        // Six places, 60 degrees apart on a circle of radius 0.12: position 3 lies at z = -0.12
        // and position 6 at z = 0.12.
        const double a = 60.0 * p * kPlaceDegToRad;
        out.offset = {float(0.12 * std::sin(a)), 0.2045f, float(0.12 * std::cos(a))};
    } else if (type == "BELTCVO" || type == "BELTCVG") {
        if (p < 1 || p > 3) return badIndex(name);
        // Position 1 lies at x = 0.34, 2 in the middle and 3 at -0.34.
        out.offset = {-0.34f * float(p - 2), 0.085f, 0};
    } else if (type == "GRVFDR") {
        // The place marker is modelled where it lies on the chute, round the feeder's own origin: its place is
        // the middle of its block.
        gfx::Clump* marker = dev->findTagged(10);
        const gfx::Box b = marker && marker != dev ? marker->worldBounds() : gfx::Box();
        // A missing marker also ends here, through the empty default box; this refusal sends no
        // message.
        if (b.empty()) return AttachPoint{};
        out.offset = inDeviceFrame(*dev, (b.min + b.max) * 0.5f);
    } else if (type == "PART") {
        // A part without a piece tagged 101 falls back to the service point.
        if (!taggedOrigin(101, &out.offset)) out.offset = raised(attach, 0.001f);
    } else {
        out.offset = raised(attach, 0.001f);
    }
    return out;
}

TargetPoint DeviceTargetPoint(SimContext& ctx, CimState& cim, int device, int position)
{
    TargetPoint t;
    gfx::Clump* dev = FindObjectByExtId(ctx, device);
    const WyObjectData* r = recordOf(dev);
    if (!dev || !r) {
        SendLineMsg(&ctx, format("Cannot move or close. Device %d not found.", device));
        return t;
    }
    if (r->isType("CNV")) {
        // Palettes share the track's children with the stations; the tag base keeps their numbers
        // apart.
        gfx::Clump* palette = FindConveyorStation(cim, device, position + kPaletteTagBase);
        if (!palette) {
            SendLineMsg(&ctx, format("Cannot move or close. Palette %d not found.", position));
            return t;
        }
        t.holder = palette;
        // Slightly above the palette. The offset and angle keep their defaults on this path.
        t.point = raised(palette->worldOrigin(), 0.01f);
        return t;
    }
    const AttachPoint a = DeviceAttachPoint(ctx, device, position);
    // DeviceAttachPoint deals with any message about a refusal, so none is added here.
    if (!a.holder) return t;
    t.holder = a.holder;
    t.offset = a.offset;
    t.angle = a.angle;
    const double ang = JointYAngle(*a.holder) * kPlaceDegToRad;
    // Turns the offset about the vertical axis by the holder's joint angle: at 90 degrees an
    // offset of 0.1 along x becomes -0.1 along z. The height is added unturned.
    const double x = a.offset.x * std::cos(ang) + a.offset.z * std::sin(ang);
    const double z = a.offset.z * std::cos(ang) - a.offset.x * std::sin(ang);
    const gfx::Vec3 o = a.holder->worldOrigin();
    t.point = {o.x + float(x), o.y + a.offset.y, o.z + float(z)};
    return t;
}

}  // namespace sim3d
