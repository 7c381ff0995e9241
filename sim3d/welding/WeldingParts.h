#pragma once
// Small helpers the welding files share: the clump behind a handle, moving a clump under another one
// without moving it in the world, and the status texts of the language file.
#include "gfx/Clump.h"

#include <string_view>

namespace sim3d {

struct SimContext;
struct RobotTaskEntry;
struct Gripper;

inline gfx::Clump* clumpAt(std::uint32_t handle)
{
    return handle ? gfx::Clump::fromHandle(handle) : nullptr;
}

// The clump becomes a child of the parent (null: a top clump of the scene) where it stands in the world.
gfx::Clump* ReparentKeepingPlace(SimContext& ctx, gfx::Clump& clump, gfx::Clump* parent);
// The language file's text of the key as a status line to the host.
void SendWeldText(SimContext& ctx, std::string_view key);
// The robot of axes set 1 and its gripper, or null.
RobotTaskEntry* WeldingRobot(SimContext& ctx);
Gripper* WeldingGripper(SimContext& ctx);
// The clump's own record or, for a part of an object, the nearest record above it.
struct WyObjectData* NearestRecord(gfx::Clump* clump, gfx::Clump** owner = nullptr);

}  // namespace sim3d
