#pragma once
// The gripper of a robot: read from the layout ("%s_Gripper": "Type", "GripperCatNum", "Dim613",
// "Check"), opened and closed by the host's "GRIPPER" command. Closing looks along the enabled
// gripping lines between the fingers with probe cameras for a grippable part, aligns and centres it,
// takes it along and reports the opening ("SETGRIPPER 1 %f 0 "); opening lets the held part fall.
#include <array>
#include <cstdint>

namespace sim3d {

struct SimContext;
struct RobotTaskEntry;

struct Gripper {
    std::int16_t type = 0;  // 0 none, 1 hinged, 2 catalogue pneumatic, 3 small hinged, 4 the robot's own fingers
    std::uint32_t finger1 = 0, finger2 = 0, link1 = 0, link2 = 0, body = 0;  // handles
    std::uint32_t held = 0;
    std::array<char, 6> check{'0', '0', '1', '0', '0', '\0'};
    std::int32_t maxOpening = 0, opening = 0;
    int lineVertex = 0;  // the first gripping line's vertex on each finger (1-based), 0 none
    int checkVertex = 0; // the first of the eight impact check points on each finger (1-based), 0 none
};

// The maximum opening of a gripper type (micrometres); 0 for no gripper.
int MaxOpeningOfType(int type);

// Reads and builds the gripper of the robot of the set (its section is "<robot name>_Gripper").
void ReadGripperDefinition(SimContext& ctx, int set, RobotTaskEntry& entry);
// Draws the gripper at the opening (clamped to its maximum) and keeps it.
void SetGripperOpening(SimContext& ctx, RobotTaskEntry& entry, std::int32_t opening);
// "GRIPPER set value": 0 opens, 1 closes; 1 when handled.
int OperateRobotGripper(SimContext& ctx, int set, int value);
// The held part let go: it keeps its place in the world and falls from there.
void ReleaseHeldPart(SimContext& ctx, RobotTaskEntry& entry);
// The gripper of a registered robot, or null.
Gripper* GripperOf(SimContext& ctx, const RobotTaskEntry& entry);

}  // namespace sim3d
