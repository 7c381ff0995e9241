#pragma once
// The built spindle assembly of the mills that carry one (KAVMILL, QUILLMILL): a stack of cylinders and cones
// rising along y from its origin, tagged 100, with the default tool model (a 6 mm end mill) tagged 111 hung
// under it. Null when a piece cannot be modelled.
#include "gfx/Clump.h"

namespace sim3d {

gfx::ClumpPtr BuildSpindleAssembly();
// The 6 mm end mill, 0.04 long, hanging from its origin, with the tag.
gfx::ClumpPtr BuildDefaultToolModel(int tag);

}  // namespace sim3d
