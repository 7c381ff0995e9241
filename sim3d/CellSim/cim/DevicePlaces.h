#pragma once
// Where parts and templates are put on a device: the place of a position index on each device type
// (offset in the device's frame and the angle about the vertical axis), and the world point a robot
// goes to for it, a palette on a conveyor included.
#include "sim3d/CellSim/cim/CimState.h"

#include "gfx/Clump.h"

namespace sim3d {

struct AttachPoint {
    gfx::Clump* holder = nullptr;  // the device or the part of it that will hold the object; null: refused
    gfx::Vec3 offset;              // in the holder's frame
    float angle = 0;               // degrees about the vertical axis
};

// The place of position p on the device with the external identifier; refusals are sent to the host.
AttachPoint DeviceAttachPoint(SimContext& ctx, int device, int position);

struct TargetPoint {
    gfx::Clump* holder = nullptr;
    gfx::Vec3 point;   // world
    gfx::Vec3 offset;  // attach offset in the holder's frame
    float angle = 0;
};
// As DeviceAttachPoint, for a conveyor the palette numbered position; the world point the robot goes to.
TargetPoint DeviceTargetPoint(SimContext& ctx, CimState& cim, int device, int position);

}  // namespace sim3d
