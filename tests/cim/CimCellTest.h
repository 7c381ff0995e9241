#pragma once
// The CIM cell under test: the engine of tests/sim3d with the cell simulation installed, the CIM
// stand-in shapes in its RESOURCE folder, the small CIM layout of resources/cells opened in CIM
// simulation, and a clock that moves only when a test ticks it (55 ms a tick, as the render window's
// timer).
#include "tests/cellsim/HostScene.h"
#include "tests/sim3d/SimTestSupport.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/CellSim/InstallCellSimulation.h"
#include "sim3d/CellSim/cim/CimState.h"
#include "sim3d/CellSim/cim/CimStandInShapes.h"

#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/RenderWindow.h"

#include "platform/Profile.h"

#include <chrono>
#include <string>
#include <vector>

namespace cimtest {

namespace fs = std::filesystem;

class CimCell : public simtest::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(sim3d::WriteCimStandInShapes(resources.string()));
        sim3d::ResetCellSimGlobals();
        sim3d::InstallCellSimulation();
        clock.advance(std::chrono::seconds(10));  // tick counts well above 0
    }
    void TearDown() override
    {
        SimTest::TearDown();
        sim3d::ResetCellSimGlobals();
    }

    // The layout of resources/cells copied into the test folder with keys changed; its path.
    fs::path copyLayout(const std::vector<celltest::KeyChange>& changes = {}, const std::string& name = "CIMCELL.K5Q")
    {
        return celltest::copyCellFile(folder, name, changes);
    }
    sim3d::RenderWindow* openCim(const std::vector<celltest::KeyChange>& changes = {})
    {
        copyLayout(changes);
        return open(sim3d::kModeCimSimulation, "CIMCELL.K5Q");
    }
    sim3d::CimState& cim() { return *sim3d::CimStateOf(ctx()); }
    gfx::Clump* object(int extId) { return sim3d::FindObjectByExtId(ctx(), extId); }

    // One tick of the render window after 55 ms.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            clock.advance(std::chrono::milliseconds(55));
            window->timer(sim3d::kSimTimerId);
        }
    }
    // A host line, run on the next tick.
    void send(const std::string& line)
    {
        command(line);
        tick();
    }
    // Ticks until the robots have run every queued node (at most a minute of ticks).
    void settle()
    {
        for (int i = 0; i < 1200 && busy(); ++i) tick();
    }
    bool busy()
    {
        for (const sim3d::CimRobotEntry& e : cim().robots)
            if (!e.nodes.empty()) return true;
        return false;
    }
    // "LINEMSG" texts the host received since the last clear.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const auto& e : host.events)
            if (e.text.starts_with("LINEMSG ")) out.push_back(e.text.substr(8));
        return out;
    }
    void clearLines() { host.events.clear(); }
    bool saw(const std::string& text) const
    {
        for (const std::string& l : lines())
            if (l == text) return true;
        return false;
    }
};

}  // namespace cimtest
