#pragma once
// The conveyor table of a CIM cell: the "Conveyer%d" sections of a layout read and written, conveyors
// removed with their objects, and their stations and palettes found by conveyor and tag.
#include "sim3d/CellSim/cim/CimState.h"

#include "gfx/Clump.h"

#include <string>

namespace sim3d {

// Reads "General"/"NumConveyers" conveyors (at most the table's ten slots) and places their tracks.
// A conveyor whose keys are incomplete is refused and its slot stays empty. In mode 3 the palette
// paths are prepared afterwards. 1 when any conveyor was asked for, else 0.
int LoadConveyors(SimContext& ctx, CimState& cim, const std::string& path);
void SaveConveyors(SimContext& ctx, CimState& cim, const std::string& path);
// Removes the conveyor whose track this is (false when the table does not hold it).
bool DestroyConveyor(SimContext& ctx, CimState& cim, gfx::Clump& track);

// The slot of the conveyor with the external identifier (the last such), or null.
ConveyorSlot* FindConveyorSlot(CimState& cim, int extId);
// The part of the conveyor's track with the tag (a station by number, a palette by number + 10000).
gfx::Clump* FindConveyorStation(CimState& cim, int extId, int tag);

}  // namespace sim3d
