#pragma once
// A cell file of resources/cells opened in a cell-simulation window of the 3D engine, as the
// control program opens it (no real window: a fake windowing layer, a virtual clock), in a scratch
// program folder with the stand-in shapes. The engine's globals are set for it and reset after.
#include "tests/cellsim/HostScene.h"
#include "tests/support/ScratchCellEngine.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/InstallCellSimulation.h"

#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/SimContext.h"

#include <string>
#include <vector>

namespace cellbench {

struct CellEngine : ScratchCellEngine {
    CellEngine(const std::string& cellFile, const std::vector<celltest::KeyChange>& changes = {})
        : ScratchCellEngine("cellsim-bench")
    {
        celltest::copyStandInShapes(folder / "RESOURCE");
        celltest::copyCellFile(folder, cellFile, changes);
        sim3d::ResetCellSimGlobals();
        sim3d::InstallCellSimulation();
        Open(cellFile, {1024, 768});
    }

    sim3d::SimContext& ctx() { return *window->context(); }
};

}  // namespace cellbench
