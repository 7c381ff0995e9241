#pragma once
// Operations on single objects of the scene: their records, positions (X negated toward the host),
// turns, sizes and capacity, the working envelope of a robot, moves of machine-model parts, the
// cut-away display, the left-hand tool's move, and the welding fittings that follow moves.
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"

#include <string_view>

namespace sim3d {

struct SimContext;

// Makes the record the pending object and places it at the point (the main view's next-click mode
// goes back to 0); the placement's result.
int CreateObjectAtLocation(SimContext& ctx, const WyObjectData& record, float x, float y, float z, int render);

// Copies name, type, the words from the internal identifier to the part state, and the colour into
// the caller's record; by name also the clump handle into the last reserved word. 1 when found.
int GetObjectData(SimContext& ctx, int intId, WyObjectData& out);
int GetObjectDataName(SimContext& ctx, std::string_view name, WyObjectData& out);

int GetObjectShowText(SimContext& ctx, int intId);
int SetObjectShowText(SimContext& ctx, int intId, int show);

// The working envelope: 1 when shown for the object.
int GetEnv(SimContext& ctx, int intId);
int SetRobotEnvelope(SimContext& ctx, int intId, int show);

int GetObjectPosition(SimContext& ctx, int intId, float* x, float* y, float* z, float* angle);
int SetObjectPosition(SimContext& ctx, int intId, float x, float y, float z, float angle);
int RotateObject(SimContext& ctx, int intId, float angle);
int SetObjectCapacity(SimContext& ctx, int intId, int capacity);
// Sizes times (fx, fz, fy); refused (0, nothing changed) when a new size leaves 0.009 .. 20.001.
int ScaleObject(SimContext& ctx, int intId, float fx, float fy, float fz);
// Turns or shifts a part of a "PCMILL" or "KAVMILL" model; always 0.
int MoveClump(SimContext& ctx, int intId, int tag, float ax, float ay, float az, float value, int rotate, int replace);
int ShowObjectCut(SimContext& ctx, int intId, int tag, int show);

// The left-hand tool: moves the main view's held object by a mouse step in the floor plane.
void MoveHeldObject(SimContext& ctx, int dx, int dy);
// Stretches the welding wire between its two end objects.
void RefitWeldWire(SimContext& ctx);
// Fits the hose of a welding station to its linked object.
void FitWeldStationHose(SimContext& ctx, gfx::Clump& station);

// Builds the envelope clump: a sector of 51 vertices or a stadium of 100 (see the outline in
// OverlayDrawing); nothing when one exists.
void BuildEnvelope(SimContext& ctx, float x, float z, float height, float reach, float angle, int kindRow);

}  // namespace sim3d
