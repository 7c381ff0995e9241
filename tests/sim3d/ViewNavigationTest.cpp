// Moving the cameras with the scroll bar and the mouse, the next-click modes, picks and double clicks,
// and the escape that ends them.
#include "SimTestSupport.h"

#include "sim3d/engine/CellSimulation.h"
#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/LayoutFiles.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ViewNavigation.h"
#include "sim3d/engine/World.h"

using namespace sim3d;
using simtest::SimTest;

namespace {

// SimTest::SetUp comes first, as it creates the RESOURCE folder and sets the globals that
// writeShape and open rely on. The host's record is cleared last, so a test sees only the messages
// it causes itself.
struct ViewNavigation : SimTest {
    void SetUp() override
    {
        SimTest::SetUp();
        writeShape("TRASH.RWX", simtest::part(0, 0.2f));
        ASSERT_TRUE(open(kModeCellSetup));
        ASSERT_EQ(LoadByFileType(""), 1);
        host.clear();
    }
    ViewRecord& main() { return ctx().mainView; }
    void mouse(std::uint32_t message, int x, int y, int flags = 0) { HandleViewMouse(kNoWindow, message, flags, x, y); }
    // Puts a 0.2 block with an object record into the scene; its name is type plus id, such as
    // "BOX3". The scene takes ownership, so the returned pointer is only borrowed. The external id
    // is not set here; a test that needs one writes it through recordOf.
    gfx::Clump* addObject(const std::string& type, int intId, gfx::Vec3 at)
    {
        gfx::ClumpPtr c = simtest::part(0, 0.2f);
        c->setJoint(gfx::Matrix::translation(at));
        WyObjectData r = WyObjectData::zeroed();
        r.setName(type + std::to_string(intId));
        r.setType(type);
        r.intId = intId;
        attachRecord(*c, r);
        return ctx().scene->add(std::move(c));
    }
    // Gives the pixel at which the main camera shows a world point, cut to whole numbers, or (-1,
    // -1) when the projection yields nothing. The answer holds only for the camera as it stands,
    // so ask again after the camera moves.
    std::pair<int, int> pixelOf(gfx::Vec3 world)
    {
        auto p = main().camera->project(world);
        return p ? std::pair{int(p->x), int(p->y)} : std::pair{-1, -1};
    }
};

// Stands in for the cell's simulation and keeps the tag of the last weld handed to it, so a test
// can tell which clump a double click chose.
struct WeldSelector : CellSimulation {
    int selected = 0;
    void selectWeld(SimContext&, gfx::Clump& c) override { selected = c.tag(); }
};

}  // namespace

TEST_F(ViewNavigation, TheScrollBarSetsTheElevation)
{
    struct Case {
        int code, position, result, scroll;
    };
    // Each case starts from the position the one before it left: 0, 0, 1, 6, 1, 1, 100, 40. A line
    // step is 1 and a page step is 5, and the position stays within 0 to 100, so tracking to 150
    // ends at 100. The final thumb position is not handled and returns 0; only tracking moves the
    // view.
    main().scrollPosition = 0;
    for (Case c : {Case{kSbLineUp, 0, 1, 0}, Case{kSbLineDown, 0, 1, 1}, Case{kSbPageDown, 0, 1, 6}, Case{kSbPageUp, 0, 1, 1},
                   Case{kSbThumbPosition, 50, 0, 1}, Case{kSbThumbTrack, 150, 1, 100}, Case{kSbThumbTrack, 40, 1, 40}}) {
        EXPECT_EQ(OnVScroll(kNoWindow, c.code, c.position), c.result) << c.code;
        EXPECT_EQ(main().scrollPosition, c.scroll) << c.code;
        // The scroll position maps linearly to the elevation: 40 gives 89.9 - 35.6 = 54.3 degrees,
        // and 100 gives 0.9, so the bar alone never brings the camera level with the floor.
        EXPECT_NEAR(main().elevation, 89.9f - 0.89f * float(c.scroll), 1e-4) << c.code;
        EXPECT_EQ(ui.windows[window->id()].scrollPosition, c.scroll);
    }
    OnVScroll(kNoWindow, kSbThumbTrack, 100);
    EXPECT_NEAR(main().elevation, 0.9f, 1e-4);
    // With the floor shown, the backdrop follows the elevation.
    EXPECT_EQ(main().camera->backdropOffsetY(), 9);
}

TEST_F(ViewNavigation, RightDragsTurnAndZoomTheCamera)
{
    // Making one side 6 leaves the other at 8, so the distance checked below shows that the top
    // view takes the larger side and not simply floorX.
    ctx().floorX = 6;
    CameraTopView(kNoWindow);
    EXPECT_FLOAT_EQ(main().distance, 8);  // the larger floor side
    mouse(kWmRButtonDown, 100, 100);
    EXPECT_EQ(ui.cursor, "MoveCamera");
    EXPECT_EQ(ui.captured, window->id());
    // Ten pixels to the right turn the camera by -5, half a degree per pixel. Fifty pixels up take
    // 0.5 off the distance, 0.01 per pixel, so 8 becomes 7.5.
    mouse(kWmMouseMove, 110, 50);
    EXPECT_FLOAT_EQ(main().turnAngle, -5);
    EXPECT_FLOAT_EQ(main().distance, 7.5f);
    // Another 2050 pixels up would take 20.5 from 7.5; the distance stops at 0.01 so that the
    // camera never reaches its target.
    mouse(kWmMouseMove, 110, -2000);  // the distance would go below 0
    EXPECT_FLOAT_EQ(main().distance, 0.01f);
    mouse(kWmRButtonUp, 110, -2000);
    EXPECT_EQ(main().dragKind, 0);
    EXPECT_EQ(ui.captured, kNoWindow);

    // Shift moves nothing; Ctrl turns the light.
    const float turn = main().turnAngle;
    mouse(kWmRButtonDown, 0, 0, kMkShift);
    mouse(kWmMouseMove, 50, 50, kMkShift);
    EXPECT_FLOAT_EQ(main().turnAngle, turn);
    mouse(kWmRButtonUp, 50, 50);
    // The direction is copied before the drag, because the light in the scene is changed in place.
    const gfx::Vec3 light = ctx().scene->lights()[1].direction;
    mouse(kWmRButtonDown, 0, 0, kMkControl);
    EXPECT_EQ(ui.cursor, "MoveLight");
    mouse(kWmMouseMove, 90, 0, kMkControl);
    EXPECT_GT(gfx::distance(ctx().scene->lights()[1].direction, light), 0.5f);
    mouse(kWmRButtonUp, 90, 0);

    // The redraw divisor: the camera is placed (and drawn) on every third movement only.
    SetRedrawDelay(2);
    SetRedrawDelay(-1);  // ignored
    // The divisor is the delay plus one, so a delay of 2 gives 3, and the negative delay has left
    // it alone.
    EXPECT_EQ(ctx().redrawDivisor, 3);
    mouse(kWmRButtonDown, 0, 0);
    // Counted after the button press, so that only draws caused by the movements are compared. Six
    // movements with a divisor of 3 draw at the third and the sixth.
    const std::size_t draws = ui.draws.size();
    for (int i = 1; i <= 6; ++i) mouse(kWmMouseMove, i, 0);
    EXPECT_EQ(ui.draws.size(), draws + 2);
}

TEST_F(ViewNavigation, TheRightHandPansButNotBelowTheFloor)
{
    SetNextClick(kNoWindow, kClickRightHand);
    main().elevation = 10;
    main().distance = 1.2f;
    // Setting the fields does not move the camera; it has to be placed again. At 10 degrees and a
    // distance of 1.2 it stands only about 0.21 above its target, so a long drag can push it under
    // the floor.
    PlaceOrbitCamera(ctx(), main());
    mouse(kWmLButtonDown, 100, 100);
    EXPECT_EQ(ui.cursor, "RHandClose");
    const gfx::Vec3 before = main().camera->position();
    mouse(kWmMouseMove, 40, -200);  // left and far up: the camera would sink below the floor
    const gfx::Vec3 after = main().camera->position();
    EXPECT_NEAR(after.y, before.y, 1e-5);            // the step down is dropped
    EXPECT_GT(gfx::distance(after, before), 0.05f);  // the sideways step is made
    // The target is shifted together with the camera, so panning keeps the orbit distance.
    EXPECT_NEAR(gfx::distance(main().target, after), main().distance, 1e-4);
    mouse(kWmMouseMove, 40, 0);  // upward is fine
    EXPECT_GT(main().camera->position().y, after.y);
    mouse(kWmLButtonUp, 40, 0);
    EXPECT_EQ(ui.cursor, "RHandOpen");
}

TEST_F(ViewNavigation, TheLeftHandMovesObjectsOverTheFloor)
{
    gfx::Clump* box = addObject("BOX", 3, {0.5f, 0, 0});
    SetNextClick(kNoWindow, kClickLeftHand);
    // The block is centred on its origin, so a height of 0.1 is the middle of its top face, the
    // point seen from above.
    auto [x, y] = pixelOf({0.5f, 0.1f, 0});
    mouse(kWmLButtonDown, x, y);
    EXPECT_EQ(main().heldClump, box->handle());
    mouse(kWmMouseMove, x + 17, y);
    // Worked out, 17 * 8 / 170 is 0.8, and a quarter of that is 0.2, so the box ends at x = 0.7.
    // Its height must not change.
    EXPECT_NEAR(box->worldOrigin().x, 0.5f + 17 * 8.0f / 170 * 0.25f, 1e-5);  // top view: turn 0
    EXPECT_NEAR(box->worldOrigin().y, 0, 1e-6);
    // The host is told once that the object was taken, and the message carries its internal id, 3.
    ASSERT_EQ(host.posts(kWmSimObjectTaken).size(), 1u);
    EXPECT_EQ(host.posts(kWmSimObjectTaken)[0].lParam, 3);
    EXPECT_EQ(main().heldObject, 3);
    mouse(kWmLButtonUp, x + 17, y);
    EXPECT_EQ(main().heldClump, 0u);
    EXPECT_EQ(main().heldObject, 0);
    // Robot arms stay where they are in the cell modes.
    gfx::Clump* arm = addObject("WY9", 4, {-1, 0, 0});
    auto [ax, ay] = pixelOf({-1, 0.1f, 0});
    mouse(kWmLButtonDown, ax, ay);
    mouse(kWmMouseMove, ax + 30, ay);
    EXPECT_NEAR(arm->worldOrigin().x, -1, 1e-6);
}

TEST_F(ViewNavigation, ClicksRedirectAndFollowTheCamera)
{
    SetNextClick(kNoWindow, kClickRedirectCamera);
    auto [x, y] = pixelOf({1, 0, 1});
    mouse(kWmLButtonDown, x, y);
    mouse(kWmLButtonUp, x, y);
    // The tolerance is wide because pixelOf cuts to whole pixels, so the click lands slightly
    // beside the point asked for.
    EXPECT_NEAR(main().target.x, 1, 0.05f);
    EXPECT_FLOAT_EQ(main().target.y, 0.1f);  // the floor's point is lifted
    // A redirect remembers the clump that was hit but does not start following it.
    EXPECT_EQ(main().follow, 0);
    EXPECT_EQ(main().followedClump, ctx().ground[kGroundFloor]);
    EXPECT_EQ(main().nextClick, kClickRedirectCamera);  // stays armed
    // The land is no target.
    auto [fx, fy] = pixelOf({30, 0, 30});
    const gfx::Vec3 target = main().target;
    mouse(kWmLButtonUp, fx, fy);
    EXPECT_EQ(main().target, target);

    gfx::Clump* part = addObject("PART", 7, {-1, 0, -1});
    // Following goes by the external id, so it is made different from the internal id 7;
    // followedPart must then be 70.
    recordOf(part)->extId = 70;
    SetNextClick(kNoWindow, kClickFollowMe);
    auto [px, py] = pixelOf({-1, 0.1f, -1});
    // The release alone carries out the click; no button press was sent before it.
    mouse(kWmLButtonUp, px, py);
    EXPECT_EQ(main().follow, 1);
    EXPECT_EQ(main().followedPart, 70);
    // Escape ends it all.
    main().labelMode = 2;
    // Both are switched on first, so that the checks after Escape show a real change.
    main().originMarker = 1;
    window->keyDown(kVkEscape);
    EXPECT_EQ(main().follow, 0);
    EXPECT_EQ(main().followedPart, 0);
    EXPECT_EQ(main().nextClick, kClickNone);
    EXPECT_EQ(main().labelMode, 0);
    EXPECT_EQ(main().originMarker, 0);
    EXPECT_EQ(ui.cursor, "");
}

TEST_F(ViewNavigation, DoubleClicksReportWhatWasHit)
{
    // The context owns the simulation once reset has taken it; the raw pointer is kept only to
    // read the selected weld later.
    auto* cell = new WeldSelector;
    ctx().cell.reset(cell);
    // A robot path point tagged 1005 at (0.25, 1.0, 0.375).
    gfx::Clump* path = ctx().scene->add(simtest::part(1005, 0.02f));
    path->setJoint(gfx::Matrix::translation({0.25f, 1.0f, 0.375f}));
    auto [x, y] = pixelOf({0.25f, 1.01f, 0.375f});
    mouse(kWmLButtonDblClk, x, y);
    // The path number is the tag less 1000, so 1005 is reported as #5. X and Z are the position
    // times 1000, while the height of 1.0 is reported as 200.
    EXPECT_EQ(host.replies(),
              (std::vector<std::string>{"LINEMSG The path object #5 X = 250.000000 Y = 200.000000 Z = 375.000000"}));
    // A weld spot is selected; the object it belongs to is reported.
    gfx::Clump* table = addObject("WTABLE", 8, {-1, 0, 1});
    // The weld spot's middle is 0.2 above the table's origin, clear of the table top at 0.1, so a
    // ray from above meets the spot first.
    table->addChild(simtest::part(3002, 0.05f))->setJoint(gfx::Matrix::translation({0, 0.2f, 0}));
    gfx::Clump* curtain = table->addChild(simtest::part(10, 0.01f));
    curtain->setState(gfx::kClumpOff);
    auto [tx, ty] = pixelOf({-1, 0.23f, 1});
    mouse(kWmLButtonDblClk, tx, ty);
    EXPECT_EQ(cell->selected, 3002);
    auto picked = host.posts(kWmSimObjectPicked);
    // One double click posts twice: first the weld's tag with -1 in place of an object id, then
    // the internal id of the table that holds it.
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].wParam, 3002u);
    EXPECT_EQ(picked[0].lParam, -1);
    EXPECT_EQ(picked[1].lParam, 8);
    EXPECT_EQ(curtain->state(), gfx::kClumpOn);  // the welding table's curtain switches
}

TEST_F(ViewNavigation, CameraRecordsAndPickRecords)
{
    CameraRecord r{kNoWindow, 45, 30, 3, 1, 2, 3};
    ASSERT_EQ(SetCameraPos(r), 1);
    // The scroll bar is set back from the elevation: (89.9 - 45) / 0.89 is about 50.4, which is
    // kept as 50.
    EXPECT_EQ(main().scrollPosition, 50);
    CameraRecord back;
    ASSERT_EQ(GetCameraPos(back), 1);
    EXPECT_FLOAT_EQ(back.turnAngle, 30);
    EXPECT_FLOAT_EQ(back.targetZ, 3);
    // A window that names no view makes both the read and the write fail with 0.
    back.window = 999;
    EXPECT_EQ(GetCameraPos(back), 0);
    EXPECT_EQ(SetCameraPos(back), 0);

    CameraTopView(kNoWindow);
    gfx::Clump* box = addObject("BOX", 1, {0, 0, 0});
    EXPECT_EQ(GetPickedRecord(kNoWindow, 200, 150, nullptr), 0);
    PickRecord pick;
    ASSERT_EQ(GetPickedRecord(kNoWindow, 200, 150, &pick), 1);
    EXPECT_EQ(pick.kind, 1);
    EXPECT_EQ(pick.clump, box->handle());
    // The hit point lies on the top face of the 0.2 block, half its size above the origin.
    EXPECT_NEAR(pick.y, 0.1f, 1e-4);
    // A pixel far outside the view still gives a ray, and this one runs past the floor and meets
    // the land.
    ASSERT_EQ(GetPickedRecord(kNoWindow, 200, -3000, &pick), 1);
    EXPECT_EQ(pick.clump, ctx().ground[kGroundLand]);
}

TEST_F(ViewNavigation, ExtraViewsTakeTheirCamerasFromTheLayout)
{
    // The layout is loaded before the extra views exist, so its camera values must be kept until
    // SetHwndList creates them. Section Camera2 serves the second extra view, index 1; the first
    // has no section and stays at 90 degrees.
    writeFile(folder / "views.3dc", "[Camera2]\nCameraAngle=45\nCameraYAngle=10\nFixedDistance=3\nTarget=1 2 3\n");
    ASSERT_EQ(LoadByFileType((folder / "views.3dc").string()), 1);
    const WindowId extras[] = {ui.addHostWindow(), ui.addHostWindow()};
    ASSERT_EQ(SetHwndList(extras), 1);
    const ViewRecord& second = ctx().extraViews[1];
    EXPECT_FLOAT_EQ(second.elevation, 45);
    EXPECT_FLOAT_EQ(second.turnAngle, 10);
    EXPECT_EQ(second.target, (gfx::Vec3{1, 2, 3}));
    EXPECT_EQ(ui.windows[extras[1]].scrollPosition, 50);
    EXPECT_FLOAT_EQ(ctx().extraViews[0].elevation, 90);
    // Next-click modes per view and for all.
    EXPECT_EQ(SetNextClickAll(kClickDelete), 1);
    EXPECT_EQ(GetNextClick(extras[0]), kClickDelete);
    EXPECT_EQ(SetNextClick(extras[0], kClickFollowMe), 1);
    EXPECT_EQ(GetNextClick(extras[0]), kClickFollowMe);
    // A mode set for one extra view leaves the main view with the mode that was set for all.
    EXPECT_EQ(GetNextClick(kNoWindow), kClickDelete);
    EXPECT_EQ(EscapeAll(), 1);
    EXPECT_EQ(GetNextClick(extras[1]), kClickNone);
    ASSERT_EQ(SetHwndList({}), 1);
    EXPECT_TRUE(ctx().extraViews.empty());
}
