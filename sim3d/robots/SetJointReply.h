#pragma once
// The "SETJOINT" reply that sends the host a target for the robot or machine of axes set 1: the 3D
// control never moves anything itself on a mouse target, the host drives the axes and the motion
// comes back as "JOINT" or "CNCSETPOS".
#include <span>
#include <string>

namespace sim3d {

struct SimContext;

// "SETJOINT 1 %ld x8 \r\n" with the first eight values, each truncated towards zero; missing values
// are 0. Values beyond the 32-bit range are clamped rather than wrapped.
std::string SetJointText(std::span<const double> values);
// Sends it through the INIT send filter; true when it went out.
bool SendSetJoint(SimContext& ctx, std::span<const double> values);

}  // namespace sim3d
