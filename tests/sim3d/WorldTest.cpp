// The 3D world: cameras and viewports, the orbit camera, drawing with the render switch, following a
// point, the view a window names, and finding objects.
#include "SimTestSupport.h"

#include "sim3d/engine/CellSimulation.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ViewNavigation.h"
#include "sim3d/engine/World.h"

using namespace sim3d;
using simtest::SimTest;

namespace {

// The window opens in cell simulation mode. Message boxes shown while opening are cleared, so a
// test that compares the boxes finds only its own.
struct World : SimTest {
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(open(kModeCellSimulation));
        ui.boxes.clear();
    }
    // Adds a 0.1 block with both ids in its record, named type plus internal id, such as "BOX2".
    // The scene owns it, so the pointer is good only until the object is destroyed or removed.
    gfx::Clump* addObject(const std::string& type, int intId, int extId, gfx::Vec3 at = {})
    {
        gfx::ClumpPtr c = simtest::part(0);
        c->setJoint(gfx::Matrix::translation(at));
        WyObjectData r = WyObjectData::zeroed();
        r.setName(type + std::to_string(intId));
        r.setType(type);
        r.intId = intId;
        r.extId = extId;
        attachRecord(*c, r);
        return ctx().scene->add(std::move(c));
    }
};

// Answers for axes set 1 only and gives null for any other set. The machine is filled in by the
// test once the object is in the scene.
struct MachineOnAxesSet : CellSimulation {
    gfx::Clump* machine = nullptr;
    gfx::Clump* axesSetObject(SimContext&, int set) override { return set == 1 ? machine : nullptr; }
};

}  // namespace

TEST_F(World, TheViewWindowFollowsTheShape)
{
    gfx::Camera cam(10, 10);
    // The longer side always gets 0.6 and the shorter one its share: for 400 by 300, 0.6 * 300 /
    // 400 = 0.45.
    for (auto [w, h, x, y] : {std::tuple{400, 300, 0.6f, 0.45f}, {300, 400, 0.45f, 0.6f}, {200, 200, 0.6f, 0.6f}}) {
        SetCameraViewport(cam, w, h);
        EXPECT_EQ(cam.viewport().width, w);
        EXPECT_FLOAT_EQ(cam.viewWindowX(), x);
        EXPECT_FLOAT_EQ(cam.viewWindowY(), y);
    }
    // The main view takes its window's client size; RenderView resizes the render window.
    EXPECT_EQ(ctx().mainView.camera->viewport().width, 400);
    EXPECT_EQ(RenderViewRect(ctx(), kNoWindow, 640, 480), 1);
    EXPECT_EQ(ui.windows[window->id()].size.width, 640);
    EXPECT_EQ(ctx().mainView.camera->viewport().height, 480);
    EXPECT_FLOAT_EQ(ctx().mainView.camera->nearClip(), 0.025f);
    EXPECT_EQ(ctx().mainView.camera->background(), (gfx::Color{0.6f, 0.6f, 0.6f}));
}

TEST_F(World, TheOrbitCameraLooksAtItsTarget)
{
    ViewRecord& v = ctx().mainView;
    v.elevation = 0;
    v.turnAngle = 90;
    v.distance = 2;
    v.target = {1, 0.5f, 0};
    PlaceOrbitCamera(ctx(), v);
    const gfx::Vec3 p = v.camera->position();
    // At elevation 0 and turn 90 the camera stands straight along x from its target: 1 + 2 = 3, at
    // the target's own height.
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.y, 0.5f, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    // The viewing direction points back along x from the camera to the target.
    EXPECT_NEAR(v.camera->at().x, -1, 1e-5);
    // Placing the camera also draws the view, so no separate draw call is needed.
    ASSERT_FALSE(ui.draws.empty());
    EXPECT_EQ(ui.draws.back().window, window->id());
    v.elevation = 30;
    v.turnAngle = 0;
    PlaceOrbitCamera(ctx(), v);
    // The height over the target is 2 * sin 30 = 1. With turn 0 the rest of the distance, about
    // 1.73, lies along z.
    EXPECT_NEAR(v.camera->position().y, 0.5f + 1.0f, 1e-5);
    EXPECT_NEAR(v.camera->position().z, 2 * std::cos(30 * 0.0174532889), 1e-5);
}

TEST_F(World, NothingIsDrawnWhileTheRenderSwitchIsOff)
{
    globals().renderSwitch = 0;
    const std::size_t draws = ui.draws.size();
    // With the switch off a draw is refused with 0 and nothing reaches the window layer, whether
    // one view or all are asked for.
    EXPECT_EQ(DrawOneView(ctx(), ctx().mainView), 0);
    RedrawAllViews(ctx());
    EXPECT_EQ(ui.draws.size(), draws);
    globals().renderSwitch = 1;
    EXPECT_EQ(DrawOneView(ctx(), ctx().mainView), 1);
    EXPECT_EQ(ui.draws.size(), draws + 1);
}

TEST_F(World, TheCameraFollowsAPartUntilItIsGone)
{
    gfx::Clump* part = addObject("PART", 5, 44, {1, 0, 0});
    ViewRecord& v = ctx().mainView;
    v.follow = 1;
    // The part is looked up by its external id, 44, not by its internal id, 5.
    v.followedPart = 44;
    EXPECT_EQ(FollowTarget(ctx(), v), 1);
    // The camera aims at the part's vertex 1 in world coordinates, not at its origin.
    EXPECT_EQ(v.target, part->toWorld(part->vertex(1)));
    EXPECT_EQ(FollowTarget(ctx(), v), 0);  // still
    part->transformJoint(gfx::Matrix::translation({0.0004f, 0, 0}), gfx::Combine::Postcat);
    EXPECT_EQ(FollowTarget(ctx(), v), 0);  // moved less than 0.0005
    // The part is now 0.0014 from where the target was taken, which is over the 0.0005 limit.
    part->transformJoint(gfx::Matrix::translation({0.001f, 0, 0}), gfx::Combine::Postcat);
    EXPECT_EQ(FollowTarget(ctx(), v), 1);
    // The clump is gone after this call, so the pointer must not be used again. The next
    // FollowTarget finds no part 44 and clears the follow fields itself.
    DestroyObjectClump(part, ctx());
    EXPECT_EQ(FollowTarget(ctx(), v), 0);
    EXPECT_EQ(v.follow, 0);
    EXPECT_EQ(v.followedPart, 0);
    // A followed clump that was destroyed ends the following too.
    gfx::Clump* other = addObject("BOX", 6, 0);
    // followedPart is 0 by now, so this time the view follows by clump handle and vertex.
    v.follow = 1;
    v.followedClump = other->handle();
    v.followedVertex = 1;
    DestroyObjectClump(other, ctx());
    // Drawing checks the followed point as well, so the following ends here without a direct call
    // to FollowTarget.
    DrawOneView(ctx(), v);
    EXPECT_EQ(v.follow, 0);
}

TEST_F(World, FindersWarnAboutTwinsAndNeverFindStations)
{
    gfx::Clump* a = addObject("BOX", 1, 5);
    // Shares external id 5 with the first box but has its own internal id, so only the search by
    // external id is ambiguous and warns.
    gfx::Clump* b = addObject("BOX", 2, 5);
    addObject("STATION", 3, 6);
    EXPECT_EQ(FindObjectByIntId(ctx(), 1), a);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(FindObjectByExtId(ctx(), 5), b);
    EXPECT_EQ(ui.boxTexts(), (std::vector<std::string>{"Warning:\nFound more then one object by ExtID 5.\nOnly the last Returned."}));
    // The station does carry internal id 3 and external id 6, yet neither finder returns it.
    EXPECT_EQ(FindObjectByIntId(ctx(), 3), nullptr);
    EXPECT_EQ(FindObjectByExtId(ctx(), 6), nullptr);
    EXPECT_EQ(FindObjectByExtId(ctx(), 0), nullptr);
    EXPECT_EQ(FindObjectByName(ctx(), "BOX2"), b);
    EXPECT_EQ(FindObjectByName(ctx(), "box2"), nullptr);
    // Objects hung under others are found as well.
    gfx::Clump* held = a->addChild(simtest::part(0));
    WyObjectData r = WyObjectData::zeroed();
    r.setType("PART");
    r.intId = 9;
    attachRecord(*held, r);
    EXPECT_EQ(FindObjectByIntId(ctx(), 9), held);
    // The type is matched without regard to case, unlike the name in FindObjectByName. The part
    // hung under the first box goes with it.
    RemoveObjectsOfType(ctx(), "box");
    EXPECT_EQ(FindObjectByIntId(ctx(), 1), nullptr);
    EXPECT_EQ(FindObjectByIntId(ctx(), 9), nullptr);
    // Id 1 is free again and is handed out although the station still holds 3, so a new id is not
    // simply the highest plus one.
    EXPECT_EQ(NewIntId(ctx()), 1);
}

TEST_F(World, ViewsAreNamedByTheirWindow)
{
    const WindowId extras[] = {ui.addHostWindow(), ui.addHostWindow()};
    ASSERT_EQ(SetHwndList(extras), 1);
    EXPECT_EQ(GetViewRecord(kNoWindow), &ctx().mainView);
    // The main view is named by no window or by its host container; the render window's own id
    // names no view.
    EXPECT_EQ(GetViewRecord(container), &ctx().mainView);
    EXPECT_EQ(GetViewRecord(extras[1]), &ctx().extraViews[1]);
    EXPECT_EQ(GetViewRecord(window->id()), nullptr);
    EXPECT_EQ(GetViewRecord(12345), nullptr);
    // Extra views draw into their own windows.
    ui.draws.clear();
    RedrawAllViews(ctx());
    // One draw for each view: the main view and then the extras in list order, so the last entry
    // belongs to the second extra.
    ASSERT_EQ(ui.draws.size(), 3u);
    EXPECT_EQ(ui.draws[2].window, extras[1]);
    EXPECT_TRUE(ui.windows[extras[0]].scrollBarShown);
}

TEST_F(World, PicksReachInsideTheMachinesEnclosure)
{
    auto* cell = new MachineOnAxesSet;
    ctx().cell.reset(cell);
    gfx::Clump* mill = addObject("ZORMILL", 1, 0);
    // These three tags are the parts that SetCncPickParts switches for a ZORMILL. Switched off,
    // they no longer stand in the way of a pick.
    for (int tag : {18, 11, 40}) mill->addChild(simtest::part(tag));
    cell->machine = mill;
    ASSERT_EQ(SetCncPickParts(ctx(), 1), 1);
    for (int tag : {18, 11, 40}) EXPECT_EQ(mill->findTagged(tag)->state(), gfx::kClumpOff) << tag;
    ASSERT_EQ(SetCncPickParts(ctx(), 0), 1);
    for (int tag : {18, 11, 40}) EXPECT_EQ(mill->findTagged(tag)->state(), gfx::kClumpOn) << tag;
    // The type is read from the record at each call, so renaming it on the same clump is enough to
    // ask for another machine's parts.
    recordOf(mill)->setType("KAVLATHE");
    EXPECT_EQ(SetCncPickParts(ctx(), 1), 0);  // tag 65 is missing
    recordOf(mill)->setType("PCMILL");
    EXPECT_EQ(SetCncPickParts(ctx(), 1), 0);
    // The working type is put back, so that the last refusal can come only from the changed mode.
    recordOf(mill)->setType("ZORMILL");
    globals().mode = kModeCellSetup;
    EXPECT_EQ(SetCncPickParts(ctx(), 1), 0);
}
