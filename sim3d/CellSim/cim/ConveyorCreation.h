#pragma once
// A conveyor made by the layout editor: the host describes it, the track is built at once and placed
// where the next click in the main view hits a table.
#include "sim3d/CellSim/cim/CimState.h"

#include <cstdint>

namespace sim3d {

struct ViewRecord;

// The host's description of a conveyor, laid out as the host fills it.
struct HostConveyorDescription {
    char name[32];
    char typeName[32];
    std::int32_t intId, extId;
    std::int32_t noLegs;
    std::int32_t direction;
    float width, radius;
    std::int32_t segmentCount, pointCount;
    const ConveyorSegment* segments;
    const PathPoint* points;
};

int CreateConveyorOnNextClick(SimContext& ctx, CimState& cim, const HostConveyorDescription& description);
// The click of next-click mode 2 at a view position: 1 when the click is taken.
int BuildConveyor(SimContext& ctx, CimState& cim, ViewRecord& view, int x, int y);

}  // namespace sim3d
