/*
 * Keeps the process-wide values and hooks in statics built on first use; a reset leaves the hooks
 * installed.
 */
#include "sim3d/robots/RobotCellGlobals.h"

namespace sim3d {

RobotCellGlobals& robotCellGlobals()
{
    static RobotCellGlobals g;
    return g;
}

void ResetRobotCellGlobals()
{
    robotCellGlobals() = RobotCellGlobals();
}

RobotCellHooks& robotCellHooks()
{
    static RobotCellHooks h;
    return h;
}

}  // namespace sim3d
