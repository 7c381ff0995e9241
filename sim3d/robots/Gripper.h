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
    int wristVertex = 0; // the wrist's first impact point on joint part 4 (the second follows), 0 none
    bool ownHinges = false;  // a hinged gripper of the robot's own shape: its links 21 to 28 turn
};

// The maximum opening of a gripper type (micrometres); 0 for no gripper.
int MaxOpeningOfType(int type);

// Reads and builds the gripper of the robot of the set (its section is "<robot name>_Gripper").
void ReadGripperDefinition(SimContext& ctx, int set, RobotTaskEntry& entry);
// Draws the gripper at the opening (clamped to its maximum) and keeps it.
void SetGripperOpening(SimContext& ctx, RobotTaskEntry& entry, std::int32_t opening);
// "GRIPPER set value": 0 opens, 1 closes; 1 when handled. An opening or closing that would run a finger
// into something is undone and answered with "IMPACT".
int OperateRobotGripper(SimContext& ctx, int set, int value);
// Closing on what lies between the fingers (the robot bound to the set); 1 when done.
int CloseGripper(SimContext& ctx, int set, RobotTaskEntry& entry);
// Lets the held part go where it is: it falls from there onto what lies below.
void ReleaseHeldPart(SimContext& ctx, RobotTaskEntry& entry);
// The gripper of a registered robot, or null.
Gripper* GripperOf(SimContext& ctx, const RobotTaskEntry& entry);

}  // namespace sim3d
