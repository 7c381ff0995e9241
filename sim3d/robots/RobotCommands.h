#pragma once
// The host commands of the robot cells, put into the engine's cell command table: "JOINT" (and "J",
// which the interpreter hands over as "JOINT") and "SETAXISTOZERO".
namespace sim3d {

void InstallRobotCommands();

}  // namespace sim3d
