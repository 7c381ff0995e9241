#include "sim3d/robots/RobotCommands.h"

#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/RobotJoints.h"

#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/CellCommandTable.h"
#include "sim3d/engine/EngineGlobals.h"

namespace sim3d {

void InstallRobotCommands()
{
    CellCommandTable& t = globals().cellCommands;
    t.set("JOINT", [](SimContext& ctx, const CellCommand& c) { return SetRobotJoints(ctx, c.index, c.values); });
    t.set("GRIPPER", [](SimContext& ctx, const CellCommand& c) {
        // The impact probes of the opening compare this command's values with the robot's accepted ones.
        if (CellState* cell = CellStateOf(ctx)) cell->commandValues = c.values;
        return OperateRobotGripper(ctx, c.index, c.values[0]);
    });
    t.set("SETAXISTOZERO", [](SimContext& ctx, const CellCommand& c) { return SetAxisToZero(ctx, c.index, c.values[0]); });
}

}  // namespace sim3d
