#pragma once
// The cell simulation under test: the engine of tests/sim3d with the cell simulation installed, the
// stand-in shapes in its RESOURCE folder, and the Zormill cell opened as the control program opens
// it, with the host's vise, stock and tool added when a test asks.
#include "tests/cellsim/HostScene.h"
#include "tests/sim3d/SimTestSupport.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/InstallCellSimulation.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/CellCommands.h"
#include "sim3d/engine/ObjectFinder.h"

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace celltest {

class MillCell : public simtest::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        copyStandInShapes(resources);
        sim3d::ResetCellSimGlobals();
        sim3d::InstallCellSimulation();
    }
    void TearDown() override
    {
        SimTest::TearDown();
        sim3d::ResetCellSimGlobals();
    }

    // Opens the cell file (from resources/cells, keys changed) in a new cell-simulation window.
    sim3d::RenderWindow* openCell(const std::vector<KeyChange>& changes = {}, const std::string& name = "ZORMILL.3DC")
    {
        copyCellFile(folder, name, changes);
        return open(sim3d::kModeCellSimulation, name);
    }
    // The clock runs on until the window's timed actions are done (the parts a load dropped have landed).
    void settle()
    {
        for (int ticks = 0; !cell().actions.empty() && ticks < 400; ++ticks) {
            clock.advance(std::chrono::milliseconds(55));
            window->timer(sim3d::kSimTimerId);
        }
    }
    gfx::Clump* machine() { return sim3d::FindObjectByName(ctx(), "ZORMILL1"); }
    sim3d::WyObjectData& record() { return *sim3d::recordOf(machine()); }
    sim3d::CellState& cell() { return *sim3d::CellStateOf(ctx()); }
    gfx::Clump* part(int tag) { return machine()->findTagged(tag); }
    gfx::Vec3 jointOffset(int tag) { return part(tag)->joint().origin(); }

    // A command run by the cell-mode interpreter; its result (nonzero: the views are redrawn).
    int exec(const std::string& text) { return sim3d::ExecCellCommand(ctx(), text); }
    // Replies and status texts since the last clear.
    std::vector<std::string> replies() const { return host.replies(); }
    // "CNCSETPOS 1 x y z rate" with the positions in metres.
    void moveTo(gfx::Vec3 axes, int rate = 100)
    {
        command("CNCSETPOS 1 " + std::to_string(std::lround(axes.x * 1e7)) + " " + std::to_string(std::lround(axes.y * 1e7)) +
                " " + std::to_string(std::lround(axes.z * 1e7)) + " " + std::to_string(rate));
    }
};

inline void expectNear(gfx::Vec3 a, gfx::Vec3 b, float tol = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace celltest
