#pragma once
// The hinged finger grippers (gripper types 1 and 3): built from "WY3GRIP.RWX" or "WY2GRIP.RWX", or, for a
// type 1 on the small cell arm ("WY4CELL.RWX"), its own gripper with the finger links 21 to 28. The
// opening swings links and fingers about their hinges.
#include <cstdint>

namespace sim3d {

struct SimContext;
struct Gripper;
struct RobotTaskEntry;

// Builds the gripper of the type on the robot: its fingers, links, gripping lines, check points and the
// wrist's two impact points on joint part 4. False (after the status text) when its shape is missing.
bool BuildHingedGripper(SimContext& ctx, RobotTaskEntry& entry, Gripper& gripper, int type, bool robotsOwnFingers);

// Draws a hinged gripper at the opening (micrometres).
void DrawHingedOpening(const RobotTaskEntry& entry, const Gripper& gripper, std::int32_t opening);

}  // namespace sim3d
