#include "sim3d/CellSim/CellSimGlobals.h"

namespace sim3d {

CellSimGlobals& cellGlobals()
{
    static CellSimGlobals g;
    return g;
}

void ResetCellSimGlobals()
{
    cellGlobals() = CellSimGlobals();
}

}  // namespace sim3d
