// The cell scene as the core's cell model: the simulated tool-changer sensors and the accessory animation read
// and move the real machine model, on the user-interface thread.
#include "CellSceneRig.h"

#include "cellview/scene/CellSceneModel.h"
#include "cellview/scene/CellTags.h"
#include "cellview/scene/UiThreadCall.h"

#include "core/base/ICellModel.h"
#include "core/machine/HardwareIO.h"
#include "gfx/Modeller.h"

#include <atomic>
#include <thread>

using cellscene::CellSceneRig;

namespace {

struct SceneModel : CellSceneRig {
    void SetUp() override
    {
        CellSceneRig::SetUp();
        ui.Open(channel, {});
    }
    void TearDown() override
    {
        SetCellModel(nullptr);
        SetSimulatedSensorsAllowed(false);
        ClearSimulatedSensorBytes();
        ui.Close();
        CellSceneRig::TearDown();
    }
    UiThreadCall ui;
    CellSceneModel model{ui};
};

TEST_F(SceneModel, TheSimulatedSensorsFollowTheHoldersInTheModel)
{
    OpenScene();
    SetCellModel(&model);
    SetSimulatedSensorsAllowed(true);
    // Holder 101 sits in the spindle (beside the seat marker, which is no part).
    SimulatedPortWrite(-1, 0x00);
    EXPECT_EQ(GetSimulatedSensorByte(0) & 0x40, 0x40);
    model.ReattachPart(101, 301, 321);
    EXPECT_TRUE(model.HoldsPart(301, 101));
    EXPECT_FALSE(model.HasChildPart(celltag::kSpindle));
    SimulatedPortWrite(-1, 0x00);
    EXPECT_EQ(GetSimulatedSensorByte(0) & 0x40, 0);
    model.ReattachPart(101, 100, 121);
    EXPECT_TRUE(model.HasChildPart(celltag::kSpindle));

    CellPoint p;
    ASSERT_TRUE(model.VertexWorld(321, 1, p));
    const gfx::Vec3 expected = part(321)->toWorld(part(321)->vertex(1));
    EXPECT_FLOAT_EQ(float(p.x), expected.x);
    EXPECT_FALSE(model.VertexWorld(500, 1, p));
    EXPECT_FALSE(model.VertexWorld(321, 2, p));
    EXPECT_TRUE(model.ShowsMachineModel());
}

TEST_F(SceneModel, TheCuttingPartOfAMountIsItsToolModel)
{
    OpenScene();
    context.currentTool.store(2);  // the bull-nose tool, 0.5 inch: its shape scaled by 2
    scene->BuildToolModel();
    CellPoint own, world;
    ASSERT_TRUE(model.PartSize(celltag::kFirstMount, own, world));
    EXPECT_NEAR(world.x / own.x, 2.0, 1e-5);
    ToolCuttingData data;
    data.lengthFactor = world.x / own.x;
    data.radius = 0.0625 * 0.0254;
    data.shapeTag = celltag::kFirstMount;
    model.SetCuttingData(data);
    EXPECT_EQ(record().reserved[0], std::int32_t(part(celltag::kFirstMount)->firstChild()->handle()));
    EXPECT_EQ(record().uniformScale, 3);
    EXPECT_NEAR(record().size1, 2.0f, 1e-5f);
    model.SetCuttingData(ToolCuttingData{});
    EXPECT_EQ(record().reserved[0], 0);
    EXPECT_EQ(record().uniformScale, 0);
    model.SetJointTranslation(301, {0, 0.053, 0});
    EXPECT_FLOAT_EQ(part(301)->joint().origin().y, 0.053f);
}

// A station's mount cuts with the tool hung from it, even where the mount has faces of its own (the Kavmill's
// anchor marks its place with a small cylinder); an empty mount cuts nothing; any other part cuts with itself.
TEST(CuttingPart, AMountCutsOnlyWithItsTool)
{
    const auto solid = [](int tag) {
        gfx::Modeller m;
        m.beginClump();
        m.setClumpTag(tag);
        m.block({0.001f, 0.001f, 0.001f});
        return m.endClump();
    };
    gfx::ClumpPtr mount = solid(celltag::kFirstMount + 1);
    ASSERT_TRUE(mount);
    EXPECT_EQ(CellSceneModel::CuttingPart(mount.get()), nullptr) << "an empty holder in the spindle";
    gfx::Clump* tool = mount->addChild(solid(0));
    EXPECT_EQ(CellSceneModel::CuttingPart(mount.get()), tool);
    gfx::ClumpPtr other = solid(0);
    EXPECT_EQ(CellSceneModel::CuttingPart(other.get()), other.get());
    EXPECT_EQ(CellSceneModel::CuttingPart(nullptr), nullptr);
}

struct SceneModelThreads : SceneModel {};

// A call from another thread waits until the user-interface thread serves it; once the user-interface side is
// closed, calls answer "absent" at once.
TEST_F(SceneModelThreads, CallsFromOtherThreadsAreServedOnTheUserInterfaceThread)
{
    OpenScene();
    std::atomic<int> answer{-1};
    std::thread caller([&] { answer = model.HasPart(celltag::kSpindle) ? 1 : 0; });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (answer.load() < 0 && std::chrono::steady_clock::now() < limit) {
        ui.Pump();
        std::this_thread::yield();
    }
    caller.join();
    EXPECT_EQ(answer.load(), 1);
    ui.Close();
    std::thread late([&] { answer = model.HasPart(celltag::kSpindle) ? 1 : 0; });
    late.join();
    EXPECT_EQ(answer.load(), 0);
}

}  // namespace
