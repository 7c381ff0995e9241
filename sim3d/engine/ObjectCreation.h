#pragma once
// Creating objects from a host's description (on the next click or at a location) with the rules of
// what may stand on what, deleting objects by a click, and the names and identifiers of objects.
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"

#include <string>
#include <string_view>

namespace sim3d {

struct SimContext;
struct ViewRecord;

// Checks the description (type known, internal identifier not 0 and free, external identifier free)
// and makes it the pending object; in modes 1 and 2 arms the creation click of every view. 1 when
// accepted.
int CreateOnNextClick(SimContext& ctx, const WyObjectData& description);

// Builds the pending object at the clicked point of the view (by pick) or at the position, adds it to
// the scene and tells the host. 1 when placed.
int PlacePendingObject(SimContext& ctx, ViewRecord& view, int clientX, int clientY, bool byPick, gfx::Vec3 position,
                       int render);

// Deletes the clicked object after the user confirmed it; 1 when something was deleted.
int DeleteOnClick(SimContext& ctx, ViewRecord& view, int clientX, int clientY);

int SetObjectName(SimContext& ctx, int intId, std::string_view name);
int SetExternalId(SimContext& ctx, int intId, int extId);
// Replaces the base by the base followed by the first number that gives a free name; 0 (base
// unchanged) when the names grow beyond 31 characters.
int GetNewName(SimContext& ctx, std::string& base);

// The object straight above the clump's origin (a probe camera looking up from 0.749), or null.
gfx::Clump* PickObjectOverhead(SimContext& ctx, const gfx::Clump& clump);
// 1 when the window was created in mode 2 or 4.
int IsCellMode(const SimContext& ctx);

// The types an object of another kind may be clicked onto.
bool IsCarrierType(std::string_view type);

}  // namespace sim3d
