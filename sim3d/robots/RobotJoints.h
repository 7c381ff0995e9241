#pragma once
// Robots driven by the host: "JOINT" / "J" set a robot's joints with its kind's setter, drive the
// set's peripheral axes by the change of their values and store the accepted values; the robot status
// display (the tool point as "XYZ P R: " text, path points) follows every motion; "REINIT" and
// "GETJOINT" ask the host for the joints after a layout load.
#include <array>
#include <cstdint>

namespace gfx {
class Clump;
struct Vec3;
}  // namespace gfx

namespace sim3d {

struct SimContext;
struct RobotTaskEntry;

using JointCommandValues = std::array<std::int32_t, 16>;

// 1 when handled; 0 for a set outside 1 to 25 or without an object (no message), or with an object
// that is no registered robot ("CannotFindRobot").
int SetRobotJoints(SimContext& ctx, int set, const JointCommandValues& values);
// The kind's setter on the entry's joint parts (kinds 9, 10 and 14; other kinds move no joint).
void SetJointsByKind(RobotTaskEntry& entry, const JointCommandValues& values);
// "SETAXISTOZERO": the binding's last value of axis 7 or 8 becomes 0.
int SetAxisToZero(SimContext& ctx, int set, int axis);

// The robot of set 1's tool point in the world; false when there is none.
bool GetRobotTipPosition(SimContext& ctx, gfx::Vec3& out);
// The tool point marks: path points and the "XYZ P R: " text, as the switches say.
void UpdateRobotDisplay(SimContext& ctx);
void ClearRobotPathPoints(SimContext& ctx);
// "REINIT 1 1 1" and "GETJOINT 1" through the send filter.
void SendReinitToHost(SimContext& ctx);

// Path points are tagged from this up to kLastPathPointTag; the one past the last clears them all.
inline constexpr int kFirstPathPointTag = 1001;
inline constexpr int kLastPathPointTag = 1501;

}  // namespace sim3d
