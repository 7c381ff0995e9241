#pragma once
// Whether a robot can reach a conveyor station or an object, for the layout editor of the set-up mode:
// within the robot type's reach horizontally, or from anywhere along the slide it stands on.
#include "gfx/Clump.h"

#include <cstdint>

namespace sim3d {

struct SimContext;

// The host's connection item: an object's internal identifier, a station number (for a conveyor), a
// spare word and the resolved clump's handle (filled here). 16 bytes, as the host lays it out.
struct ConnectionItem {
    std::int32_t intId;
    std::int32_t station;
    std::int32_t spare;
    std::uint32_t clump;
};
static_assert(sizeof(ConnectionItem) == 16);

// Within reach R horizontally of the robot's origin, or of a point along its slide (the record's reach
// real, at least 0.01), tried in steps of at most 1/6 m.
bool IsWithinReach(const gfx::Clump& robot, gfx::Vec3 point, float reach);
int CanStationConnect(SimContext& ctx, int robotIntId, const ConnectionItem& item);
int CanObjectConnect(SimContext& ctx, int robotIntId, int objectIntId);

}  // namespace sim3d
