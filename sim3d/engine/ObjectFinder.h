#pragma once
// Finding the objects of a scene by internal identifier, external identifier or name, removing
// object clumps, and the scene queries that go with them.
#include "gfx/Clump.h"

#include <string_view>

namespace sim3d {

struct SimContext;

// Every clump of the scene with a record is looked at; "STATION" objects are never found. Several
// matches give a warning and the last one met; none gives null. An external identifier of 0 finds
// nothing.
gfx::Clump* FindObjectByIntId(SimContext& ctx, int intId);
gfx::Clump* FindObjectByExtId(SimContext& ctx, int extId);
gfx::Clump* FindObjectByName(SimContext& ctx, std::string_view name);

// Removes an object clump with its record (a conveyor through the cell simulation's table).
void DestroyObjectClump(gfx::Clump* clump, SimContext& ctx);
// Removes every object of the type (compared without regard to case); clumps without a record stay.
void RemoveObjectsOfType(SimContext& ctx, std::string_view typeName);
// Every object clump of the scene (with a record, top level), removed.
void DestroyAllObjects(SimContext& ctx);

// The n-th polygon (from 0) of the clump, 0 when it has none: the polygon's 1-based index.
int GetNthPolygon(const gfx::Clump& clump, int n);

// Hides (1) or shows (0) the enclosure part of the cell's CNC machine model, so that picks reach its
// inside; mode 4 only. 1 on success.
int SetCncPickParts(SimContext& ctx, int hide);

// The smallest internal identifier from 1 to 10000 that no object uses; 0 when all are used.
int NewIntId(SimContext& ctx);

}  // namespace sim3d
