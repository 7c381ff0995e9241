/*
 * Keeps one process-wide state object, created on first use, and puts its defaults back on
 * request.
 */
#include "sim3d/CellSim/CellSimGlobals.h"

#include "sim3d/robots/RobotCellGlobals.h"

namespace sim3d {

CellSimGlobals& cellGlobals()
{
    static CellSimGlobals g;
    return g;
}

void ResetCellSimGlobals()
{
    // Assigning over the object keeps references from cellGlobals() valid.
    cellGlobals() = CellSimGlobals();
    ResetRobotCellGlobals();
}

}  // namespace sim3d
