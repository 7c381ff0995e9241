/*
 * Fills the table of moving parts and searches it. Registration finds the object's row in the
 * device-kind table, turns that row's part tags into clump handles and saves each joint part's
 * placement as its rest. Later lookups compare object handles only, so they depend on the object
 * having been registered first.
 */
#include "sim3d/CellSim/RobotTaskTable.h"

#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"

namespace sim3d {

namespace {

// The part of a slot's tag; tag 0 names no part (the model's own clump often carries it).
std::uint32_t partByTag(gfx::Clump& object, int tag)
{
    if (tag == 0) return 0;
    gfx::Clump* part = object.findTagged(tag);
    return part ? part->handle() : 0;
}

}  // namespace

gfx::Clump* RobotTaskEntry::objectClump() const
{
    return gfx::Clump::fromHandle(object);
}

gfx::Clump* RobotTaskEntry::joint(int n) const
{
    return n >= 1 && n <= 6 ? gfx::Clump::fromHandle(joints[std::size_t(n - 1)]) : nullptr;
}

int JointCountOfKind(int kindCode)
{
    switch (kindCode) {
    case 9: return 5;
    case 10: return 6;
    case 14: return 4;
    case 53: return 4;
    case 51: return 2;
    case 52: return 3;
    default: return 0;
    }
}

int RegisterRobotTask(RobotTaskTable& table, gfx::Clump& object, const WyObjectData& record)
{
    const int row = DeviceKindIndex(record.typeText());
    if (row < 0) return 0;
    const DeviceKind& kind = globals().deviceKinds[std::size_t(row)];
    // The count is at most 24 on entry, which keeps this index inside the 25 entries.
    RobotTaskEntry& e = table.entries[std::size_t(table.count)];
    // Wiped because the last entry can still hold an earlier registration.
    e = RobotTaskEntry();
    e.object = object.handle();
    e.kindRow = std::int16_t(row);
    e.base = partByTag(object, kind.partTags[0]);
    for (int j = 0; j < 4; ++j) e.joints[std::size_t(j)] = partByTag(object, kind.partTags[std::size_t(j + 1)]);
    // Kinds 10 and 53 take joints 5 and 6 from tag slots 5 and 6. The others take joint 5 from
    // slot 6 and leave joint 6 empty.
    if (kind.kindCode == 10 || kind.kindCode == 53) {
        e.joints[4] = partByTag(object, kind.partTags[5]);
        e.joints[5] = partByTag(object, kind.partTags[6]);
    } else {
        e.joints[4] = partByTag(object, kind.partTags[6]);
    }
    // Must follow the joint handles above; a missing part keeps the default rest matrix.
    for (int j = 1; j <= 6; ++j)
        if (gfx::Clump* part = e.joint(j)) e.rest[std::size_t(j - 1)] = part->joint();
    e.jointCount = std::int16_t(JointCountOfKind(kind.kindCode));
    // With 24 counted, the next registration raises the count to 25, fails this test and is set
    // back to 24, so searches do not reach its entry.
    if (++table.count < kRobotTaskEntries) return 1;
    ShowEngineMessage(kLevelFatal,
                      format("The robots task table is full.\nCannot handle more then %d robots", kRobotTaskEntries));
    table.count = kRobotTaskMax;
    return 0;
}

RobotTaskEntry* FindRobotTask(RobotTaskTable& table, const gfx::Clump* object)
{
    if (!object) return nullptr;
    // The earliest entry wins if an object was registered twice.
    for (int i = 0; i < table.count; ++i)
        if (table.entries[std::size_t(i)].object == object->handle()) return &table.entries[std::size_t(i)];
    return nullptr;
}

RobotTaskEntry* FindRobotTask(SimContext& ctx, const gfx::Clump* object)
{
    CellState* cell = CellStateOf(ctx);
    return cell ? FindRobotTask(cell->tasks, object) : nullptr;
}

}  // namespace sim3d
