#pragma once
// Sending the robot of an axes set to an object the user clicks (next-click modes 6 and 8; mode 7's
// welding targets belong to the welding cell): the target in the robot's frame, the inverse
// kinematics, the robot's linear slide when the target lies beyond the first joint's range, and the
// "SETJOINT" that asks the host to drive the robot there.
namespace sim3d {

struct SimContext;
struct ViewRecord;

// 1 when "SETJOINT" went out. A click on nothing: "NoObjectFound"; a target out of reach: a beep and
// "TargetIsOutOfRobotsReach".
int SendRobotToPickedObject(SimContext& ctx, ViewRecord& view, int mode, int x, int y, int set = 1);

// A target within 200 mm of the slide's line: the travel steps 200 mm away from the line's ends.
void AdjustSlideTravel(double x, double y, double& travel, double length);

// Places the robot along its slide so that the target (metres, robot-frame X and Y, turned in place)
// lies within its first joint's range; travel in micrometres. 0, nothing changed, without a record.
int ComputeSlidePosition(SimContext& ctx, int kindRow, double slideLength, double slideAngleDegrees, double& X, double& Y,
                         double& travel);

}  // namespace sim3d
