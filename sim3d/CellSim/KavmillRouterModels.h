#pragma once
// The builders of the KAVMILL and PELROUTER machine models (the object-builder contract of the engine's type
// table): the stand-in shape placed by the generic type builder, then what the cell's mode asks of each.
#include "gfx/Clump.h"

namespace sim3d {

struct SimContext;

// The Kavmill: the parts 71, 81 and 91 hidden; in a plain cell part 180 removed and the vise settings read, in
// a robot cell a pneumatic vise on the table; in a robot cell and the CIM modes no way covers and no door, the
// built spindle assembly under the head and the slides moved back.
gfx::ClumpPtr BuildKavmillModel(SimContext& ctx, gfx::Vec3 position, float angle);
// The router: in the CIM modes its hood turned open and a default tool under the spindle's mount.
gfx::ClumpPtr BuildPelrouterModel(SimContext& ctx, gfx::Vec3 position, float angle);

}  // namespace sim3d
