#pragma once
// What the cell simulation keeps once per process, shared by every render window: whether a robot
// cell was ever loaded, the vise or chuck the machine builders read, and the cut counter and the two
// reply latches of each machine model with what its stock's last recolouring saw. Used on the user-interface
// thread only.
#include "sim3d/CellSim/StockRecolouring.h"

#include <array>

namespace sim3d {

// Cut counter and reply latches of one machine model (shared by all windows showing that model).
struct MillLatches {
    unsigned cutCounter = 0;  // commands that cut something; every second one recolours
    bool collision = false;  // an "IMPACTSETJOINT" was sent; cleared when values are stored
    bool clamp = false;      // an "IMPACT" was sent; cleared likewise
    StockRecolouring recolouring;  // what the last recolouring of the model's stock saw
};

struct CellSimGlobals {
    // Set by a machine builder that finds "ROBOT1" in its layout; never cleared while loaded, so a
    // plain cell loaded after a robot cell is built and driven as a robot cell.
    int robotCellFlag = 0;
    int clampType = 0;    // 0 clamps, 1 manual vise, 2 pneumatic vise, 3 single-jaw pneumatic vise
    int clampOutput = 0;  // output slot of the vise: channel clampOutput + 1
    std::array<MillLatches, 7> latches{};  // by CncModel
};

CellSimGlobals& cellGlobals();
// Starts the process-wide values again (tests).
void ResetCellSimGlobals();

}  // namespace sim3d
