// Creating objects from a description on the next click or at a location, with what may stand on
// what; weld plates in jig slots; deleting by a click; names and identifiers.
#include "SimTestSupport.h"

#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/ObjectCreation.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/Scenery.h"
#include "sim3d/engine/ViewNavigation.h"

using namespace sim3d;
using simtest::SimTest;

namespace {

// Creates and deletes objects in a set-up layout through the two routes the engine offers. One
// route arms a description that waits in the context's pending record until a mouse click in a
// view places it; the other puts the object at given coordinates at once. The fixture first writes
// small shape files whose numbered parts stand for stations, jig slots and robot links, then opens
// a window and starts an empty layout. Tests then compare three things: the object found again by
// its internal id, the texts of the message boxes, and the messages posted to the host.
struct ObjectCreation : SimTest {
    void SetUp() override
    {
        SimTest::SetUp();
        writeShape("TRASH.RWX", simtest::part(0));
        writeShape("KAVMILL.RWX", simtest::part(0, 0.6f));
        writeShape("WY9.RWX", simtest::group(0, {2, 1, 5, 4, 3, 8, 6, 7}));
        // A welding station low and wide: parts 1, 5, 11, 32 to 35 and 41.
        gfx::ClumpPtr station = simtest::part(0, 0.6f);
        for (int tag : {1, 5, 11, 32, 33, 34, 35, 41}) station->addChild(simtest::part(tag, 0.01f));
        writeShape("WELDST.RWX", station);
        // A weld jig: slot parts 2 (at +x) and 3 (at -x), slot markers above them, parts 12 and 13.
        gfx::ClumpPtr jig = gfx::Clump::create();
        jig->addVertex({0, 0, 0});
        // Inside SetUp this local helper hides the fixture's own at(), so the calls below only
        // shift a part within the jig and create no object.
        auto at = [](gfx::ClumpPtr p, gfx::Vec3 where) {
            p->setJoint(gfx::Matrix::translation(where));
            return p;
        };
        jig->addChild(at(simtest::part(2, 0.4f), {0.5f, 0, 0}));
        jig->addChild(at(simtest::part(3, 0.4f), {-0.5f, 0, 0}));
        // Marker 101 sits over slot part 3, while 102 and 103 both sit over slot part 2, 0.1 apart
        // in z. The slot at +x therefore has room for two plates and the one at -x for one.
        jig->addChild(at(simtest::part(101, 0.05f), {-0.5f, 0.3f, 0}));
        jig->addChild(at(simtest::part(102, 0.05f), {0.5f, 0.3f, 0}));
        jig->addChild(at(simtest::part(103, 0.05f), {0.5f, 0.3f, 0.1f}));
        jig->addChild(simtest::part(12, 0.01f));
        jig->addChild(simtest::part(13, 0.01f));
        writeShape("WELDJIG1.RWX", jig);
        // The window must be in a set-up mode here, because an empty file name is refused in the
        // simulation mode.
        ASSERT_TRUE(open(kModeCellSetup));
        ASSERT_EQ(LoadByFileType(""), 1);  // a new layout, seen from above
        // Drops the messages that opening and loading caused, so the tests can count posts and
        // deletions from zero.
        host.clear();
    }
    WyObjectData describe(const std::string& type, int id, int ext = 0)
    {
        WyObjectData r = WyObjectData::zeroed();
        // The name is the type followed by the id, so type WPLATE1 with id 2 is called WPLATE12 in
        // the prompts and host messages checked below.
        r.setName(type + std::to_string(id));
        r.setType(type);
        r.intId = id;
        r.extId = ext;
        r.size1 = r.size2 = r.size3 = 0.2f;
        r.color = -1;
        return r;
    }
    int at(const std::string& type, int id, gfx::Vec3 where = {})
    {
        // Skips the arming and the mouse, which makes it the short way to put up the surroundings
        // of a test; 1 means the object was created.
        return CreateObjectAtLocation(ctx(), describe(type, id), where.x, where.y, where.z, 1);
    }
    // A left click in the main view at the pixel that shows the world point.
    void clickAt(gfx::Vec3 world)
    {
        // The point is turned into a pixel, and the click then goes to whatever the view shows
        // there. A point covered by another object reaches that object instead.
        auto p = ctx().mainView.camera->project(world);
        // A failed assertion leaves only this helper; the calling test runs on without its click.
        ASSERT_TRUE(p);
        HandleViewMouse(kNoWindow, kWmLButtonDown, 0, int(p->x), int(p->y));
        HandleViewMouse(kNoWindow, kWmLButtonUp, 0, int(p->x), int(p->y));
    }
    gfx::Clump* object(int id) { return FindObjectByIntId(ctx(), id); }
};

}  // namespace

TEST_F(ObjectCreation, DescriptionsAreCheckedBeforeTheyAreArmed)
{
    ASSERT_EQ(at("TRASH", 1), 1);
    struct Case {
        WyObjectData d;
        const char* message;
    };
    // The four descriptions break one rule each: a type without a definition, id 0, an internal id
    // in use, and a free internal id 6 with an external id in use.
    WyObjectData unknown = describe("NOSUCH", 5), zero = describe("TRASH", 0), takenInt = describe("TRASH", 1),
                 takenExt = describe("TRASH", 6, 77);
    // The external id is written straight into the record of object 1, so that 77 is taken by the
    // time takenExt is offered.
    recordOf(object(1))->extId = 77;
    for (Case c : {Case{unknown, "Error:\nThe type NOSUCH is not defined.\n Cannot create on next click."},
                   Case{zero, "Error:\nThe internal id is zero.\n Cannot create object TRASH0 on the next click."},
                   Case{takenInt, "Error:\nThe internal id 1 already exist.\nCannot create object TRASH1 on the next click."},
                   Case{takenExt, "Error:\nThe external id 77 already exist.\nCannot create object TRASH6 on the next click."}}) {
        // Clearing the boxes for each case lets the comparison prove that a refusal shows exactly
        // one message.
        ui.boxes.clear();
        EXPECT_EQ(CreateOnNextClick(ctx(), c.d), 0);
        EXPECT_EQ(ui.boxTexts(), (std::vector<std::string>{c.message}));
    }
    EXPECT_EQ(ctx().mainView.nextClick, kClickNone);

    // Accepted in the set-up: every view armed, the sizes of a shape type made 1, a table's label on.
    const WindowId extras[] = {ui.addHostWindow()};
    // The extra view has to be registered before arming, since the check below expects the click
    // mode in it as well as in the main view.
    SetHwndList(extras);
    ASSERT_EQ(CreateOnNextClick(ctx(), describe("TRASH", 2)), 1);
    EXPECT_EQ(ctx().mainView.nextClick, kClickCreate);
    EXPECT_EQ(ctx().extraViews[0].nextClick, kClickCreate);
    EXPECT_EQ(ui.cursor, "CreateObj");
    EXPECT_EQ(ui.discardedMs, 200);
    EXPECT_FLOAT_EQ(ctx().pending.size1, 1);
    EXPECT_EQ(ctx().pending.showText, 0);
    // Arming again while a click is still awaited is allowed, and the new description replaces the
    // pending TRASH.
    ASSERT_EQ(CreateOnNextClick(ctx(), describe("TABLE", 3)), 1);
    EXPECT_FLOAT_EQ(ctx().pending.size1, 0.2f);
    EXPECT_EQ(ctx().pending.showText, 1);

    // In the simulation the description is taken but nothing is armed.
    ASSERT_TRUE(open(kModeCellSimulation));
    EXPECT_EQ(CreateOnNextClick(ctx(), describe("TRASH", 2)), 1);
    EXPECT_EQ(ctx().mainView.nextClick, kClickNone);
}

TEST_F(ObjectCreation, AClickPlacesThePendingObjectOnce)
{
    ASSERT_EQ(CreateOnNextClick(ctx(), describe("BOX", 4)), 1);
    clickAt({0.3f, 0, -0.2f});
    gfx::Clump* box = object(4);
    ASSERT_NE(box, nullptr);
    // The click passes through whole pixels, so the place is only as exact as one pixel on the
    // floor; hence 0.03 and not a rounding tolerance.
    EXPECT_NEAR(box->worldOrigin().x, 0.3f, 0.03f);
    EXPECT_NEAR(box->worldOrigin().z, -0.2f, 0.03f);
    EXPECT_GE(box->worldOrigin().y, 0);
    EXPECT_EQ(recordOf(box)->placement, 1);  // parts stand on what was clicked
    EXPECT_EQ(ctx().mainView.nextClick, kClickNone);
    ASSERT_EQ(host.posts(kWmSimObjectCreated).size(), 1u);
    // The message to the host carries the internal id of the new object in lParam.
    EXPECT_EQ(host.posts(kWmSimObjectCreated)[0].lParam, 4);
    // The same description clicked again would make a second object with its identifier.
    SetNextClick(kNoWindow, kClickCreate);
    ui.boxes.clear();
    clickAt({-1, 0, -1});
    // SetNextClick arms the view without a new description, so pending still holds BOX4. The
    // identifier is therefore tested again at the click and not just when arming.
    EXPECT_EQ(ui.boxTexts(), (std::vector<std::string>{"Error:\nThe internal id 4 already exist.\nCannot create object BOX4 on the next click."}));
    EXPECT_EQ(ctx().mainView.nextClick, kClickCreate);  // still armed
    // A click on nothing (the land taken away) leaves it armed too.
    ctx().environment.land.show = 0;
    RebuildScenery(ctx());
    ASSERT_EQ(CreateOnNextClick(ctx(), describe("BOX", 5)), 1);
    // The pixel lies far outside the view, so there is nothing under it to stand on.
    HandleViewMouse(kNoWindow, kWmLButtonUp, 0, -5000, -5000);
    EXPECT_EQ(object(5), nullptr);
    EXPECT_EQ(ctx().mainView.nextClick, kClickCreate);
}

TEST_F(ObjectCreation, OnlyCarriersTakeObjectsOfOtherKinds)
{
    ASSERT_EQ(at("KAVMILL", 1), 1);
    ASSERT_EQ(CreateOnNextClick(ctx(), describe("TRASH", 2)), 1);
    // The click hits the mill, which carries boxes but not an object of type TRASH.
    clickAt(object(1)->worldOrigin());
    EXPECT_EQ(object(2), nullptr);
    ASSERT_EQ(CreateOnNextClick(ctx(), describe("BOX", 3)), 1);
    clickAt(object(1)->worldOrigin());
    ASSERT_NE(object(3), nullptr);
    // The mill's shape was written with size 0.6, so its top is 0.6 / 2 = 0.3 above its origin,
    // and the box's origin comes to rest at that height.
    EXPECT_NEAR(object(3)->worldOrigin().y, object(1)->worldOrigin().y + 0.3f, 0.01f);  // on its top
    // A table on the floor stands there; onto a robot it is refused.
    ASSERT_EQ(CreateOnNextClick(ctx(), describe("TABLE", 4)), 1);
    clickAt({-2, 0, 2});
    ASSERT_NE(object(4), nullptr);
    ASSERT_EQ(at("WY9", 5, {2, 0, 2}), 1);
    ASSERT_EQ(CreateOnNextClick(ctx(), describe("TABLE", 6)), 1);
    clickAt(object(5)->worldOrigin() + gfx::Vec3{0, 0.05f, 0});
    EXPECT_EQ(object(6), nullptr);
}

TEST_F(ObjectCreation, ArmRobotsSnapOntoAFreeWeldingStation)
{
    ASSERT_EQ(at("WELDST", 1, {1, 0, 1}), 1);
    // The point is 0.2 off the station's centre in x and z and 0.3 up, at the height of its top,
    // so the click hits the station away from its middle.
    const gfx::Vec3 beside = gfx::Vec3{1.2f, 0.3f, 1.2f};
    ASSERT_EQ(CreateOnNextClick(ctx(), describe("WY9", 2)), 1);
    clickAt(beside);
    ASSERT_NE(object(2), nullptr);
    // Without the snap the robot would stand near 1.2, where the click was; the tight tolerance
    // tells the two apart.
    EXPECT_NEAR(object(2)->worldOrigin().x, 1, 1e-5);
    EXPECT_NEAR(object(2)->worldOrigin().z, 1, 1e-5);
    // With a slide it is refused.
    WyObjectData slid = describe("WY9", 3);
    // A reach other than zero is what makes this a robot with a slide.
    slid.reach = 0.5f;
    ASSERT_EQ(CreateOnNextClick(ctx(), slid), 1);
    clickAt(beside);
    EXPECT_EQ(object(3), nullptr);
    // A station with something above it is taken.
    ASSERT_EQ(at("WELDST", 4, {-1, 0, -1}), 1);
    // The second object gets the same x and z as station 4, which is what makes that station count
    // as occupied.
    ASSERT_EQ(at("TRASH", 5, {-1, 0, -1}), 1);
    ASSERT_EQ(CreateOnNextClick(ctx(), describe("WY9", 6)), 1);
    clickAt({-1.2f, 0.3f, -1.2f});
    EXPECT_EQ(object(6), nullptr);
}

TEST_F(ObjectCreation, WeldPlatesFillTheSlotsOfAJig)
{
    ASSERT_EQ(at("WELDJIG1", 1), 1);
    gfx::Clump* jig = object(1);
    // The offset is added to the part's place in the world, so clicks follow the jig wherever it
    // stands.
    auto onPart = [&](int tag, gfx::Vec3 offset) { return jig->findTagged(tag)->worldOrigin() + offset; };
    // A new jig hides its markers and parts 12 and 13; a marker becomes visible when a plate takes
    // its place.
    for (int tag : {12, 13, 101, 102, 103}) EXPECT_EQ(jig->findTagged(tag)->state(), gfx::kClumpOff) << tag;
    WyObjectData plate = describe("WPLATE1", 2);
    plate.color = 3;  // blue
    ASSERT_EQ(CreateOnNextClick(ctx(), plate), 1);
    // Part 2 is 0.4 high, so 0.2 reaches its top. The shift to z -0.1 keeps the click clear of
    // markers 102 and 103 at z 0 and 0.1, which would otherwise catch it from above once shown.
    clickAt(onPart(2, {0.1f, 0.2f, -0.1f}));
    gfx::Clump* marker = jig->findTagged(102);
    EXPECT_EQ(marker->state(), gfx::kClumpOn);
    EXPECT_EQ(marker->polygon(1).color, (gfx::Color{0, 0, 1}));
    // The jig's size fields serve as slot memory: size2 holds the internal id of the plate shown
    // by marker 102, and size3 that of marker 103.
    EXPECT_FLOAT_EQ(recordOf(jig)->size2, 2);
    ASSERT_NE(object(2), nullptr);
    // The plate stays a real object with its own record but is moved far up out of sight.
    EXPECT_GT(object(2)->worldOrigin().y, 99);  // the marker stands for it
    plate.intId = 3;
    ASSERT_EQ(CreateOnNextClick(ctx(), plate), 1);
    clickAt(onPart(2, {0.1f, 0.2f, -0.1f}));
    // Marker 102 is taken, so the same click on the same slot part fills the next marker.
    EXPECT_EQ(jig->findTagged(103)->state(), gfx::kClumpOn);
    EXPECT_FLOAT_EQ(recordOf(jig)->size3, 3);

    // Deleting the marker deletes its plate; deleting the jig deletes its plates first.
    ui.answers = {kIdYes};
    SetNextClick(kNoWindow, kClickDelete);
    // The marker is 0.05 high, so 0.025 above its origin is its top. The click hits the marker,
    // yet the question and the deletion concern the plate.
    clickAt(onPart(102, {0, 0.025f, 0}));
    EXPECT_EQ(object(2), nullptr);
    EXPECT_EQ(marker->state(), gfx::kClumpOff);
    // Zero marks the slot as free again.
    EXPECT_FLOAT_EQ(recordOf(jig)->size2, 0);
    ASSERT_EQ(host.deletions().size(), 1u);
    EXPECT_EQ(host.deletions()[0].text, "WPLATE12");
    EXPECT_EQ(ui.boxes.back().caption, "CellSetup");
    EXPECT_EQ(ui.boxes.back().text, "Are you sure you want to delete WPLATE12");
    ui.answers = {kIdYes};
    SetNextClick(kNoWindow, kClickDelete);
    // The slot at -x is empty, so this click means the jig itself.
    clickAt(onPart(3, {-0.1f, 0.2f, -0.1f}));
    EXPECT_EQ(object(1), nullptr);
    EXPECT_EQ(object(3), nullptr);
    ASSERT_EQ(host.deletions().size(), 3u);
    // The count includes plate 2 from before. Plate 3 is reported ahead of jig 1, so the host
    // never hears of a jig gone while its plate remains.
    EXPECT_EQ(host.deletions()[1].lParam, 3);
    EXPECT_EQ(host.deletions()[2].lParam, 1);
}

TEST_F(ObjectCreation, DeletingAsksFirstAndClearsWhatPointsAtTheObject)
{
    ASSERT_EQ(at("WY9", 1, {1, 0, 0}), 1);
    // Creating a robot makes it the current one; the handle kept here must be reset when the robot
    // goes.
    ASSERT_EQ(ctx().currentRobot, object(1)->handle());
    ASSERT_EQ(SetRobotEnvelope(ctx(), 1, 1), 1);
    SetNextClick(kNoWindow, kClickDelete);
    ui.answers = {kIdNo};
    clickAt(object(1)->worldOrigin() + gfx::Vec3{0, 0.05f, 0});
    EXPECT_NE(object(1), nullptr);
    // Answering No keeps the delete mode armed, which is why the next click needs no new
    // SetNextClick.
    EXPECT_EQ(ctx().mainView.nextClick, kClickDelete);
    ui.answers = {kIdYes};
    clickAt(object(1)->worldOrigin() + gfx::Vec3{0, 0.05f, 0});
    EXPECT_EQ(object(1), nullptr);
    // Both handles return to 0, so that neither the current robot nor the envelope refers to a
    // deleted clump.
    EXPECT_EQ(ctx().currentRobot, 0u);
    EXPECT_EQ(ctx().envelopeClump, 0u);
    EXPECT_EQ(ctx().mainView.nextClick, kClickNone);
    ASSERT_EQ(host.deletions().size(), 1u);
    EXPECT_EQ(host.deletions()[0].text, "WY91");
    EXPECT_EQ(host.deletions()[0].to, container);
}

TEST_F(ObjectCreation, NamesAndIdentifiersStayUnique)
{
    ASSERT_EQ(at("TRASH", 1), 1);
    ASSERT_EQ(at("TRASH", 2), 1);
    EXPECT_EQ(SetObjectName(ctx(), 1, "TWO WORDS"), 0);
    // A name may have 31 characters at most: 32 are refused and 31 accepted.
    EXPECT_EQ(SetObjectName(ctx(), 1, std::string(32, 'N')), 0);
    EXPECT_EQ(SetObjectName(ctx(), 1, std::string(31, 'N')), 1);
    EXPECT_EQ(SetObjectName(ctx(), 1, "CUT,"), 1);
    // The comma is dropped from the name instead of making the call fail.
    EXPECT_EQ(recordOf(object(1))->nameText(), "CUT");
    ui.boxes.clear();
    EXPECT_EQ(SetObjectName(ctx(), 2, "CUT"), 0);
    EXPECT_EQ(ui.boxTexts(), (std::vector<std::string>{"Error:\nThe name CUT already exist.\nCannot rename object TRASH2."}));
    EXPECT_EQ(SetObjectName(ctx(), 9, "X"), 0);

    EXPECT_EQ(SetExternalId(ctx(), 1, 40), 1);
    EXPECT_EQ(SetExternalId(ctx(), 2, 40), 0);
    // Zero stands for no external id and is accepted, whereas 40 belongs to object 1.
    EXPECT_EQ(SetExternalId(ctx(), 2, 0), 1);

    std::string base = "WY9";
    SetObjectName(ctx(), 1, "WY91");
    SetObjectName(ctx(), 2, "WY92");
    // The base is changed in place to the first free name: WY91 and WY92 are in use, so it becomes
    // WY93.
    EXPECT_EQ(GetNewName(ctx(), base), 1);
    EXPECT_EQ(base, "WY93");
    std::string longBase(31, 'L');
    // A digit after 31 characters would exceed the limit, so the call fails and leaves the base as
    // it was.
    EXPECT_EQ(GetNewName(ctx(), longBase), 0);
    EXPECT_EQ(longBase, std::string(31, 'L'));
    // Ids 1 and 2 are in use, so 3 is the next one.
    EXPECT_EQ(NewIntId(ctx()), 3);
}
