#pragma once
// The track of a CIM conveyor: built from its segment list (straight pieces and quarter turns,
// turned by the direction table), checked to close on itself, with a marker and a station object at
// every station of its palette path, and placed on the table top.
#include "sim3d/CellSim/cim/CimState.h"

#include "gfx/Clump.h"

#include <string>

namespace sim3d {

// The direction table: for the current direction d (0 to 3) and a turn kind k (0 to 3), 1 a right
// turn, 0 a left turn, -1 a kind that cannot follow d.
int ConveyorTurn(int direction, int kind);

// Track length as the cycle time counts it: straight lengths, and for each turn six chords of 15
// degrees.
double ConveyorTrackLength(const ConveyorRecord& record);

// Builds the track of the record, placed at (x, 0.83, z); null (after the engine's message) when a
// piece cannot be made or the track does not close. Sets the process's conveyor direction flag from
// the turns and the layout's "Conveyers"/"Inverse".
gfx::ClumpPtr BuildConveyorTrack(SimContext& ctx, const ConveyorRecord& record, float x, float z);

// The track of an inverse conveyor (layout "Conveyers"/"Inverse"): its pictured faces of four corners
// (the station markers) take their picture the other way round, so that what they show runs with the
// reversed palette path.
void MapTrackTexturesInverse(gfx::Clump& track);

// The height of the conveyor's table and its top above it.
inline constexpr float kConveyorHeight = 0.8f;
inline constexpr float kConveyorTop = 0.03f;

}  // namespace sim3d
