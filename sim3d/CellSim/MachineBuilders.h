#pragma once
// The builders of the CNC machine models (the object-builder contract of the engine's type table),
// and what they share: the robot-cell check of the layout and the vise settings they read.
#include "gfx/Clump.h"

#include <string>

namespace sim3d {

struct SimContext;

// The Zormill: the stand-in shape, the vise settings of a plain cell; in a robot cell (and in the CIM
// modes) a pneumatic vise, a see-through guard, the saddle moved back and a default tool.
gfx::ClumpPtr BuildZormillModel(SimContext& ctx, gfx::Vec3 position, float angle);

// The pneumatic vise a robot loads, open, on the part of the model at the offset (and the clamp settings that go
// with it); false when the part or the vise is missing.
bool AttachRobotVise(SimContext& ctx, gfx::Clump& model, int onTag, gfx::Vec3 at);
// True when the layout's "Axes1"/"Robot" is "ROBOT1" in any case; that also sets the process's robot
// cell flag for good.
bool RobotCellCheck(const std::string& layoutPath);
// The mills' "ViseType" and "ViseACC" of "General", both from "Axes1" when either is missing there.
void ReadMillClampSettings(const std::string& layoutPath);

// The part of a model carrying the tag set to the joint; false when the model has no such part.
bool PoseTaggedPart(gfx::Clump& model, int tag, const gfx::Matrix& joint);
// The part carrying the tag taken out of the model (never the model itself); nothing when it has none.
void RemoveTaggedPart(gfx::Clump& model, int tag);

}  // namespace sim3d
