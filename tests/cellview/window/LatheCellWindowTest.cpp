// The lathes' 3D window as a new user first sees it: it opens at start with the lathe's cell, the chuck holding
// the stock, the tool post (no turret on a new machine) and the tailstock; and its slides follow the machine.
#include "tests/cellview/window/CellWindowRig.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/CellScene.h"
#include "cellview/scene/HostCommands.h"
#include "cellview/window/CCNC3DFrame.h"

#include "core/context/MachineContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"

namespace {

struct LatheCellWindow : CellWindowFixture {};

}  // namespace

TEST_F(LatheCellWindow, EachLatheOpensItsCellAtStartWithStockToolPostAndTailstock)
{
    struct Case {
        ProgramId program;
        const char* machine;
        int tailstock;
    };
    for (const Case& c : {Case{ProgramId::Zorlathe, "ZORLATHE", 61}, Case{ProgramId::Kavlathe, "KAVLATHE", 70}}) {
        SCOPED_TRACE(c.machine);
        Install(c.program);
        Start();
        ASSERT_TRUE(app);
        ASSERT_NE(Frame(), nullptr);
        LatheScene* lathe = Frame()->Doc().Lathe();
        ASSERT_NE(lathe, nullptr);
        gfx::Clump* machine = MachineModelClump();
        ASSERT_NE(machine, nullptr);
        EXPECT_EQ(sim3d::recordOf(machine)->typeText(), c.machine);
        // The stock sits in the chuck; the manual tool post has its eight parts.
        gfx::Clump* stock = Part(400);
        ASSERT_NE(stock, nullptr);
        EXPECT_EQ(stock->parent()->tag(), 200);
        ASSERT_NE(Part(100), nullptr);
        EXPECT_EQ(Part(100)->childCount(), 8);
        // The Kavlathe shows its tailstock only with the turret.
        ASSERT_NE(Part(c.tailstock), nullptr);
        EXPECT_EQ(Part(c.tailstock)->state(), c.program == ProgramId::Zorlathe ? gfx::kClumpOn : gfx::kClumpOff);

        // The machine's Z and X as the poll sends them move the carriage along the spindle and the slide across.
        const int carriage = c.program == ProgramId::Zorlathe ? 2 : 3, slide = c.program == ProgramId::Zorlathe ? 3 : 2;
        const double positions[4] = {-0.5, 0.25, 0, 0};
        EXPECT_EQ(Send3DCommand("CNCSETPOS", positions), 1);
        EXPECT_NEAR(Part(carriage)->joint().origin().x, -0.5 * 0.0254, 1e-6);
        EXPECT_NEAR(Part(slide)->joint().origin().y, 0.25 * 0.0254, 1e-6);
        Shoot(Frame(), c.program == ProgramId::Zorlathe ? "zorlathe-3d" : "kavlathe-3d");
        TearDown();
        app.reset();
        rig.reset();
    }
}
