// The 3D window's document over the headless 3D control: opening the control and preparing the cell in its
// order, the commands' keys in the cell file, and the failure to open.
#include "CellSceneRig.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/CellTags.h"
#include "cellview/scene/HostCommands.h"

#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/control/Wy3DSimCtrl.h"

using cellscene::CellSceneRig;

namespace {

struct Document : CellSceneRig {
    void SetUp() override
    {
        CellSceneRig::SetUp();
        celltest::copyCellFile(folder, "ZORMILL.3DC");
        hostView = ui.addHostWindow({640, 480});
        const sim3d::WindowId own = ui.createChildWindow(hostView, "Wy3DSim", "", {640, 480});
        ASSERT_TRUE(control.onCreate(own, hostView));
        extra = {ui.addHostWindow({200, 150}), ui.addHostWindow({200, 150})};
    }
    void TearDown() override
    {
        doc.reset();
        CellSceneRig::TearDown();
    }
    CCNC3DDoc& Make()
    {
        doc = std::make_unique<CCNC3DDoc>(Cell3DEnvironment{folder, "ZORMILL.INI", CellNames{"ZORMILL"}, &context, 1});
        doc->SetControl(&control, hostView, extra);
        return *doc;
    }
    sim3d::SimContext& Cell() { return *sim3d::findRenderWindow(control.renderWindow())->context(); }

    sim3d::CWy3DSimCtrl control;
    sim3d::WindowId hostView = 0;
    std::vector<sim3d::WindowId> extra;
    std::unique_ptr<CCNC3DDoc> doc;
};

TEST_F(Document, OpenPreparesTheCellFromTheProgramsSettings)
{
    Set("Graphic", "ViseType", "2");
    Set("Graphic", "ViseACC", "2");
    Set("Verify", "Verify3D", "1");
    {
        std::lock_guard<std::mutex> io(context.ioLock);
        context.outputs.state.SetBit(0, true);
        context.outputs.state.SetBit(3, true);
    }
    context.axes[0].position.store(1.0);
    ASSERT_EQ(Make().Open(), 1);
    EXPECT_EQ(RenderTargetWindow(), control.renderWindow());
    // The cell file was written before the load: the vise's output is the third.
    EXPECT_EQ(plat::Profile(folder / "ZORMILL.3DC").GetString("DigitalI/O1", "OUT3", ""), "ZORMILL1 2 0 ;PNEUMATIC VISE");
    // INIT 2 with the simulated controller: every reply reaches the program.
    EXPECT_EQ(Cell().initSendStatus, 1);
    gfx::Clump* machine = MachineModelClump();
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine, sim3d::FindObjectByName(Cell(), "ZORMILL1"));
    EXPECT_TRUE(machine->findTagged(celltag::kVise));
    gfx::Clump* stock = machine->findTagged(celltag::kWorkpiece);
    ASSERT_TRUE(stock);
    EXPECT_EQ(sim3d::recordOf(machine)->linkedObject, std::int32_t(stock->handle()));
    // The outputs light their lamps; the machine stands where the controller is.
    EXPECT_EQ(sim3d::OutputState(Cell(), 1, 1), sim3d::kChannelOn);
    EXPECT_EQ(sim3d::OutputState(Cell(), 1, 4), sim3d::kChannelOn);
    EXPECT_EQ(sim3d::OutputState(Cell(), 1, 5), sim3d::kChannelOff);
    EXPECT_EQ(doc->SpindlePercentage(), 0);  // 100 % is shown at 60 degrees and kept as 0
    EXPECT_EQ(doc->ExtraViews().size(), 2u);
}

TEST_F(Document, TheStepperControllerHoldsTheRepliesBackAndTheCommandsKeepTheirKeys)
{
    context.controllerType = 1;
    ASSERT_EQ(Make().Open(), 1);
    EXPECT_EQ(Cell().initSendStatus, 2);
    doc->SetTexture("Floor", "/somewhere/oak.bmp");
    doc->SetBuildingShown(true);
    const plat::Profile cell(folder / "ZORMILL.3DC");
    EXPECT_EQ(cell.GetString("General", "ShowBuilding", ""), "1");
    EXPECT_EQ(cell.GetString("General", "FloorSize", ""), "10.000000 10.000000");
    // A work-cell reset rewrites only its own keys.
    doc->Init3DControl();
    EXPECT_EQ(plat::Profile(folder / "ZORMILL.3DC").GetString("General", "FloorTexture", ""), "/somewhere/oak.bmp");
    EXPECT_TRUE(doc->BuildingShown());
    doc->SetBuildingShown(false);
    EXPECT_EQ(plat::Profile(folder / "ZORMILL.3DC").GetString("General", "FloorSize", ""), "0.000000 0.000000");
}

TEST_F(Document, AControlWithoutItsWindowFailsToOpen)
{
    sim3d::CWy3DSimCtrl lost;
    doc = std::make_unique<CCNC3DDoc>(Cell3DEnvironment{folder, "ZORMILL.INI", CellNames{"ZORMILL"}, &context, 1});
    doc->SetControl(&lost, 0, {});
    EXPECT_EQ(doc->Open(), 0);
    ASSERT_FALSE(op.Boxes().empty());
    EXPECT_EQ(op.Boxes().back().text, "Fail to init 3D");
    EXPECT_EQ(RenderTargetWindow(), 0u);
}

}  // namespace
