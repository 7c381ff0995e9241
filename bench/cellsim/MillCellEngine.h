#pragma once
// The Zormill's cell in the 3D engine, as the control program drives it: the cell file loaded in a
// cell-simulation window (no real window: a fake windowing layer), INIT 2, the pneumatic vise
// closed on a 3 x 1.5 x 2 inch stock of 512 x 512 cells, a 1/4 inch end mill in the turning
// spindle. `next()` is the command of a raster pass 0.5 mm deep in steps of 0.2 mm (120 mm/min at
// ten commands a second).
#include "bench/cellsim/CellEngine.h"

#include <cmath>
#include <string>

namespace cellbench {

struct MillCellEngine : CellEngine {
    gfx::Clump *machine = nullptr, *stock = nullptr, *tool = nullptr;
    static constexpr int kCells = 512;
    static constexpr float kLength = 0.0762f, kWidth = 0.0508f, kHeight = 0.0381f;
    gfx::Vec3 tip0, stockCorner;  // tool tip and the stock's top left rear corner, machine at rest
    int step = 0;

    MillCellEngine()
        : CellEngine("ZORMILL.3DC", {{"General", "ViseType", "2"},
                                     {"General", "ViseACC", "1"},
                                     {"DigitalI/O1", "OUT2", "ZORMILL1 2 1 ;PNEUMATIC VISE"}})
    {
        sim3d::SimContext& ctx = *window->context();
        machine = sim3d::FindObjectByName(ctx, "ZORMILL1");
        sim3d::WyObjectData* record = sim3d::recordOf(machine);
        gfx::Clump* vise = machine ? celltest::addPneumaticVise(*machine) : nullptr;
        if (!vise) std::abort();
        stock = celltest::addStockMesh(*vise, *record, kLength, kHeight, kWidth, kCells, kCells);
        tool = celltest::addTool(*machine, *record, "ENDMILL.RWX", 1, 0.25f, 1.0f);
        if (!tool) std::abort();
        const gfx::Vec3 axis = machine->findTagged(100)->worldOrigin();
        tip0 = {axis.x, tool->worldBounds().min.y, axis.z};
        stockCorner = stock->toWorld({-kLength / 2, kHeight, -kWidth / 2});
        window->hostCommand("INIT 1 2");
        window->hostCommand("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
    }

    // The next position of the pass: rows 1 mm apart across the stock, 0.2 mm steps along them.
    std::string next()
    {
        const int perRow = int(kLength / 0.0002f);
        const int row = (step / perRow) % int(kWidth / 0.001f), col = step % perRow;
        ++step;
        const gfx::Vec3 p = stockCorner + gfx::Vec3{0.0002f * float(col), -0.0005f, 0.001f * float(row)};
        const gfx::Vec3 axes{p.x - tip0.x, tip0.z - p.z, p.y - tip0.y};
        auto units = [](float m) { return std::to_string(std::lround(double(m) * 1e7)); };
        return "CNCSETPOS 1 " + units(axes.x) + " " + units(axes.y) + " " + units(axes.z) + " 100";
    }
};

}  // namespace cellbench
