#pragma once
// What the robot cells keep once per process: the next path point's tag, the vertex that marks a
// robot's tool point, and the impact test that a robot's motion runs before its values are kept.
#include <functional>

namespace sim3d {

struct SimContext;
struct RobotTaskEntry;

struct RobotCellGlobals {
    int pathPointTag = 1001;
    float toolPointVertex = 1.0f;  // on joint part n-1; a gripper definition may add its own
};

RobotCellGlobals& robotCellGlobals();
void ResetRobotCellGlobals();

struct RobotCellHooks {
    // In place of the impact test (tests): true when the robot's new pose is refused.
    std::function<bool(SimContext&, int set, RobotTaskEntry&)> impactRefuses;
};
RobotCellHooks& robotCellHooks();

}  // namespace sim3d
