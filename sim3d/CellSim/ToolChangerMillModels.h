#pragma once
// The builders of the two mills with a tool changer and a rotary table (DOVEMILL and QUILLMILL). In a
// plain cell they read their vise from the layout's "Axes1"; in a robot cell (and in the CIM modes) the
// QUILLMILL gets a pneumatic vise and the built spindle assembly, the DOVEMILL its spindle holder and
// tool, a pneumatic vise and its tool-changer carousel on the table, and both lose their way covers.
#include "gfx/Clump.h"

#include <string>

namespace sim3d {

struct SimContext;

gfx::ClumpPtr BuildQuillmillModel(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildDovemillModel(SimContext& ctx, gfx::Vec3 position, float angle);

// "ViseType" and "ViseACC" of the layout's "Axes1" (0 when missing) become the clamp settings.
void ReadAxes1ClampSettings(const std::string& layoutPath);

}  // namespace sim3d
