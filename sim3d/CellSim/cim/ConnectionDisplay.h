#pragma once
// The 2D connection display of the layout editor: lines drawn over the views from a centre object to
// the objects (or conveyor stations) it is connected to, each in its entry's colour.
#include "sim3d/CellSim/cim/ReachTests.h"

#include <cstdint>
#include <vector>

namespace sim3d {

struct CimState;
struct ViewRecord;
class Overlay;

struct ConnectionDisplay {
    std::uint32_t centre = 0;            // the centre object's clump
    std::vector<ConnectionItem> items;   // copies of the host's items, clumps resolved
    bool shown = false;
};

int SetConnectionDisplay(SimContext& ctx, ConnectionDisplay& display, int centreIntId, int count, const ConnectionItem* items);
int RemoveConnectionDisplay(SimContext& ctx, ConnectionDisplay& display);
int GetConnectionDisplay(SimContext& ctx, const ConnectionDisplay& display, int objectIntId);
// The lines of the display over a view (width 2; entries not in sight are skipped).
void DrawConnectionLines(const ConnectionDisplay& display, const ViewRecord& view, Overlay& overlay);

}  // namespace sim3d
