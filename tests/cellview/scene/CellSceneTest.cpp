// The program's models in the mill's cell: fixtures placed by type and angle, the stock on its spacer as a block
// or as the cut's mesh, the tool models and the record the cut reads, the holders and the knob.
#include "CellSceneRig.h"

#include "cellview/scene/CellTags.h"

#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"

#include <cmath>

using namespace celltag;
using cellscene::CellSceneRig;

namespace {

gfx::Vec3 JointAt(gfx::Clump* c) { return c->joint().origin(); }
// The turn about the vertical axis of a placement, in degrees.
float Heading(const gfx::Matrix& m) { return float(std::atan2(-m.element(0, 2), m.element(0, 0)) * 180 / M_PI); }

struct CellScene : CellSceneRig {};

TEST_F(CellScene, VisesArePlacedByTypeAndAngle)
{
    struct Case {
        int type;
        float angle;
        gfx::Vec3 at;      // the vise object's place on the table (ViseX 10 mm, ViseY 2 mm)
        float heading;
        int made;
    } cases[] = {
        {2, 0, {0.01f - 0.277086f + 0.139f, 0.124264f, -(0.002f + 0.0238776f)}, 0, 1},
        {3, 180, {0.01f - 0.277086f, 0.124264f, -(0.002f + 0.0238776f)}, 180, 1},
        {1, 90, {0.01f - 0.277086f + 0.0515f, 0.124264f, -(0.002f + 0.0238776f)}, 90, 1},
        // An angle the manual vise cannot take: placed at 0 degrees with its own jaw offset.
        {1, 45, {0.01f - 0.277086f + 0.0365f, 0.124264f, 0.0165f - (0.002f + 0.0238776f)}, 0, 1},
        // Clamps: an empty placeholder moved by the turned stock's half length (3 x 2 inch at 0 degrees).
        {0, 0, {0.01f + 0.0381f - 0.277086f, 0.124264f, -(0.002f + 0.0238776f)}, 0, 1},
        {4, 0, {}, 0, 0},
    };
    OpenScene();
    Set("Graphic", "ViseX", "10");
    Set("Graphic", "ViseY", "2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 1000 + int(c.angle));
        Set("Graphic", "ViseType", std::to_string(c.type));
        Set("Graphic", "ViseAngle", std::to_string(int(c.angle)));
        EXPECT_EQ(scene->BuildViseModels(), c.made);
        gfx::Clump* vise = part(kVise);
        if (!c.made) {
            EXPECT_EQ(vise, nullptr);
            continue;
        }
        ASSERT_TRUE(vise);
        EXPECT_EQ(vise->parent()->tag(), kTable);
        celltest::expectNear(JointAt(vise), c.at, 1e-6f);
        EXPECT_NEAR(std::fmod(Heading(vise->joint()) + 360, 360), c.angle == 45 ? 0 : c.angle, 1e-3);
    }
    // The manual vise's hold-down clamps by the keys (Clamp5 and Clamp6 by default), placed by the vise.
    Set("Graphic", "ViseType", "1");
    Set("Graphic", "ViseAngle", "0");
    scene->BuildViseModels();
    EXPECT_FALSE(part(220));
    ASSERT_TRUE(part(224) && part(225));
    celltest::expectNear(JointAt(part(224)), {0.01f - 0.005f - 0.2770862f, 0.124264f, 0.0188942f - 0.0238776f});
    celltest::expectNear(JointAt(part(225)), {0.01f + 0.005f + 0.05f - 0.2770862f, 0.124264f, 0.0188942f - 0.0238776f});
    EXPECT_NEAR(std::fabs(Heading(part(225)->joint())), 180, 1e-3);
}

TEST_F(CellScene, StepClampsRiseOntoTheStockAndKeepTheirNutSquare)
{
    OpenScene();
    Set("Graphic", "ViseType", "0");
    Set("Verify", "StockDim", "3,2,0.5");
    Set("Graphic", "Clamp1Show", "1");
    Set("Graphic", "Clamp1Pos", "50");
    Set("Graphic", "Clamp1Angle", "10");
    Set("Graphic", "Clamp1Shift", "0.005");
    Set("Graphic", "Clamp2Show", "1");
    Set("Graphic", "Clamp2Shift", "0.02");  // outside 0 .. 0.014: no shift
    Set("Graphic", "Clamp2IsClosed", "0");
    scene->BuildViseModels();
    gfx::Clump* clamp = part(210);
    ASSERT_TRUE(clamp);
    EXPECT_FALSE(part(230));
    celltest::expectNear(JointAt(clamp), {0.05f - 0.277f, 0.124f, -0.0188942f - 0.024f});
    EXPECT_NEAR(Heading(clamp->joint()), 10, 1e-3);
    // Stock top 0.0127 m: the bar rises by 0.0067 and the toe slides in by the shift.
    const float lift = 0.0127f - 0.006f;
    celltest::expectNear(JointAt(clamp->findTagged(kClampToe)), {0.02f - 0.005f, 0.013f + lift, 0});
    celltest::expectNear(JointAt(clamp->findTagged(kClampStep)), {-0.03f - 0.005f, 0.009f, 0});
    gfx::Clump* stud = clamp->findTagged(kClampStud);
    ASSERT_TRUE(stud);
    EXPECT_NEAR(stud->bounds().max.y - stud->bounds().min.y, lift + 0.018f, 1e-6f);
    EXPECT_NEAR(Heading(clamp->findTagged(kClampNut)->localToWorld()), 0, 1e-3);
    // The open clamp 2 stays down, turned about; its toe is not shifted.
    gfx::Clump* open = part(220);
    ASSERT_TRUE(open);
    EXPECT_NEAR(std::fabs(Heading(open->joint())), 180, 1e-3);
    celltest::expectNear(JointAt(open->findTagged(kClampToe)), {0.02f, 0.013f, 0});
}

TEST_F(CellScene, TheStockStandsOnItsSpacerAsABlockOrAsTheCutsMesh)
{
    OpenScene();
    Set("Graphic", "ViseType", "2");
    Set("Verify", "StockDim", "3,2,1.5");
    Set("Verify", "SpacerDim", "3,2,0.25");
    Set("Verify", "Verify3D", "0");
    scene->BuildViseModels();
    scene->SetupVerifyScene(1);
    gfx::Clump* block = part(kWorkpiece);
    gfx::Clump* spacer = part(kSpacer);
    ASSERT_TRUE(block && spacer);
    EXPECT_EQ(block->parent()->tag(), kVise);
    EXPECT_NEAR(block->worldBounds().min.y, spacer->worldBounds().max.y, 1e-6f);
    EXPECT_NEAR(spacer->worldBounds().max.y - spacer->worldBounds().min.y, 0.25f * 0.0254f, 1e-6f);
    celltest::expectNear(JointAt(block), {0.0381f - 0.077f, 0.01905f + 0.012f + 0.00635f, 0.043f - 0.0254f});
    EXPECT_EQ(record().solidText, 0);
    EXPECT_EQ(record().linkedObject, 0);
    const gfx::Box blockBox = block->worldBounds();

    Set("Verify", "Verify3D", "1");
    scene->SetupVerifyScene(0);
    gfx::Clump* mesh = part(kWorkpiece);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(record().solidText, 16004);
    EXPECT_EQ(record().linkedObject, std::int32_t(mesh->handle()));
    EXPECT_EQ(part(kSpacer)->parent()->tag(), kVise);
    const gfx::Box meshBox = mesh->worldBounds();
    celltest::expectNear(meshBox.max, blockBox.max, 1e-6f);
    EXPECT_NEAR(meshBox.min.y, blockBox.min.y + 0.0001f, 1e-6f);

    // Reset Part after a cut: the same mesh, its top whole again.
    mesh->setVertex(100, {mesh->vertex(100).x, 0.001f, mesh->vertex(100).z});
    mesh->editPolygon(7).opacity = 0;
    const std::uint32_t handle = mesh->handle();
    scene->SetupVerifyScene(0);
    ASSERT_EQ(part(kWorkpiece), mesh);
    EXPECT_EQ(mesh->handle(), handle);
    EXPECT_FLOAT_EQ(mesh->vertex(100).y, 1.5f * 0.0254f);
    EXPECT_EQ(mesh->polygon(7).opacity, 1);

    // Hidden and shown again.
    scene->ShowWorkpiece(false);
    EXPECT_EQ(mesh->state(), gfx::kClumpOff);
    scene->ShowWorkpiece(true);
    EXPECT_EQ(mesh->state(), gfx::kClumpOn);
}

TEST_F(CellScene, TheToolInTheSpindleTellsTheCutItsShape)
{
    OpenScene();
    struct Case {
        int tool;
        int type;
        float scale, radius, taper;
    } cases[] = {
        {1, 1, 1.0f, 0, 0},
        {2, 3, 2.0f, 0.0625f * 0.0254f, 0},
        {3, 5, 1.0f, 0.125f * 0.0254f / 2, float((90 - 10) * 0.0174532)},
        {0, 0, 1.0f, 0, 0},  // the reference tool has no model
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        context.currentTool.store(c.tool);
        EXPECT_EQ(scene->BuildToolModel(), 1);
        gfx::Clump* model = part(kFirstMount)->firstChild();
        EXPECT_EQ(record().uniformScale, c.type);
        EXPECT_FLOAT_EQ(record().size1, c.scale);
        EXPECT_FLOAT_EQ(record().size2, c.radius);
        EXPECT_FLOAT_EQ(record().size3, c.taper);
        EXPECT_EQ(record().reserved[0], model ? std::int32_t(model->handle()) : 0);
        if (!model) continue;
        // The tool hangs from its mount by its length and the shaft.
        const float length = float((library.GetTool(c.tool).height + 1) * 0.0254);
        const gfx::Box box = model->worldBounds();
        EXPECT_NEAR(box.max.y - box.min.y, length, 2e-5f);
        EXPECT_NEAR(box.max.x - box.min.x, float(library.GetTool(c.tool).diameter * 0.0254 * (c.type == 5 ? 3 : 1)), 2e-5f);
    }
}

// The tool in the spindle is as long as the library says: the shaft and its height, whether or not the
// tool-height wizard has its offset out of force while measuring it, whatever the heights of the other tools (the
// reference tool's tip stays where a new machine's zero puts it); a tool too short for the shaft keeps a stub.
TEST_F(CellScene, AToolIsDrawnAsLongAsItsHeightInTheLibrary)
{
    OpenScene();
    const auto drawn = [this](int tool) {
        context.currentTool.store(tool);
        EXPECT_EQ(scene->BuildToolModel(), 1);
        gfx::Clump* model = part(kFirstMount)->firstChild();
        const gfx::Box box = model ? model->worldBounds() : gfx::Box();
        return model ? (box.max.y - box.min.y) / 0.0254f : 0.0f;
    };
    library.GetTool(0).Set(kToolEndMill, "HSS", "Reference", 0.125, 0, 0, 0, 2, 0, 0);
    library.GetTool(4).Set(kToolEndMill, "HSS", "T4", 0.125, 0, -0.25, 4, 2, 0, 0);
    library.UpdateShaftHeight();
    library.SetToolMeasured(1);
    struct Case {
        int tool;
        float inches;
    } cases[] = {{0, 1.0f}, {1, 1.5f}, {4, 0.75f}, {3, 2.5f}};
    for (const Case& c : cases) EXPECT_NEAR(drawn(c.tool), c.inches, 1e-3f) << "tool " << c.tool;
    library.SetToolMeasured(0);
    library.GetTool(4).height = -1.5;
    library.UpdateShaftHeight();
    EXPECT_NEAR(drawn(4), 0.1f, 1e-3f);
    EXPECT_NEAR(drawn(0), 1.0f, 1e-3f);
}

TEST_F(CellScene, WithTheToolChangerEveryStationHasItsToolAndHoldersChangePlaces)
{
    OpenScene();
    std::unique_ptr<AtcState> changer = CreateAtcState();
    context.toolChanger = changer.get();
    context.capabilities.fetch_or(kCapToolChanger);
    ParseAtcOptions(&context);
    ASSERT_TRUE(IsAtcActive());
    for (int s : {0, 1, 2, 3}) changer->stationTool[std::size_t(s)].store(std::array{1, 2, 0, 3}[std::size_t(s)]);
    context.currentTool.store(2);
    changer->spindleStation.store(1);
    const gfx::Vec3 seat = part(kSpindleMark)->toWorld(part(kSpindleMark)->vertex(1));
    const gfx::Vec3 home1 = part(101)->worldOrigin(), home2 = part(102)->worldOrigin();

    scene->PlaceToolModels();
    EXPECT_TRUE(part(111)->firstChild() && part(112)->firstChild() && part(114)->firstChild());
    EXPECT_FALSE(part(113)->firstChild());
    EXPECT_EQ(record().uniformScale, 3);
    EXPECT_EQ(record().reserved[0], std::int32_t(part(112)->firstChild()->handle()));
    EXPECT_EQ(part(102)->parent()->tag(), kSpindle);
    EXPECT_EQ(part(101)->parent()->tag(), kFirstStation);
    celltest::expectNear(part(102)->worldOrigin(), seat);
    celltest::expectNear(part(101)->worldOrigin(), part(321)->toWorld(part(321)->vertex(1)));

    // And back: every holder where it started.
    changer->spindleStation.store(0);
    scene->PlaceToolModels();
    EXPECT_EQ(part(101)->parent()->tag(), kSpindle);
    EXPECT_EQ(part(102)->parent()->tag(), kFirstStation + 1);
    celltest::expectNear(part(101)->worldOrigin(), home1);
    celltest::expectNear(part(102)->worldOrigin(), home2);
    context.toolChanger = nullptr;
    context.capabilities.fetch_and(~std::uint32_t(kCapToolChanger));
    ParseAtcOptions(&context);
}

TEST_F(CellScene, TheKnobShowsTheSpindlePercentage)
{
    OpenScene();
    const gfx::Vec3 place = JointAt(part(kSpeedKnob));
    int percentage = 100, flag = 0;
    scene->TurnSpeedKnob(percentage, flag);
    EXPECT_EQ(percentage, 0);
    EXPECT_EQ(flag, 1);
    EXPECT_NEAR(Heading(part(kSpeedKnob)->joint()), 60, 1e-3);
    percentage = 50;
    scene->TurnSpeedKnob(percentage, flag);
    EXPECT_EQ(percentage, 50);
    EXPECT_EQ(flag, 0);
    EXPECT_NEAR(Heading(part(kSpeedKnob)->joint()), 15 - 135, 1e-3);
    celltest::expectNear(JointAt(part(kSpeedKnob)), place);
}

TEST_F(CellScene, NothingIsBuiltWithoutTheMachineOrInTheEditionWithoutTheCell)
{
    OpenScene();
    scene->SetEdition(0);
    EXPECT_EQ(scene->BuildToolModel(), 0);
    scene->SetupVerifyScene(1);
    EXPECT_FALSE(part(kWorkpiece));
    scene->SetEdition(1);
    scene->SetMachine(nullptr);
    EXPECT_EQ(scene->BuildViseModels(), 0);
    EXPECT_EQ(scene->BuildToolModel(), 0);
    scene->SetupVerifyScene(1);
    EXPECT_FALSE(part(kVise));
}

}  // namespace
