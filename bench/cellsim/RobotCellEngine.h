#pragma once
// The robot cell shipped with the programs (ZORMILLROBOT.3DC: the Zormill on its bench, tended by a
// six-axis robot) as the cell controller drives it: INIT, the gripper closed on the part waiting on
// the feeder, and `next()` the command that turns the robot's base one degree on, sweeping a quarter
// turn to the table and back with the part in its gripper.
#include "bench/cellsim/CellEngine.h"

#include <string>

namespace cellbench {

struct RobotCellEngine : CellEngine {
    gfx::Clump* robot = nullptr;
    int step = 0;

    RobotCellEngine() : CellEngine("ZORMILLROBOT.3DC")
    {
        robot = sim3d::FindObjectByName(ctx(), "ROBOT1");
        if (!robot) std::abort();
        for (const char* line : {"INIT 1 2", "GRIPPER 2 0", "GRIPPER 2 1"}) window->hostCommand(line);
    }

    std::string next()
    {
        const int phase = step++ % 180, degrees = phase < 90 ? -phase : phase - 180;
        return "JOINT 2 " + std::to_string(degrees * 1000) + " 0 0 0 0 0 0";
    }
};

}  // namespace cellbench
