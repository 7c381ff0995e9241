// Weld plates and their jig: plates the jig names are in its slots after the load, a plate standing over a slot
// in the layout is fitted by the load's jig pass, a plate let go over a slot fits while the slot has room (the
// third on slot 12 stacked 0.0284 along x and up), and one that does not fit is set down at 0.8 with
// "ErrorPutPartOnJig". A plate whose first pair of corners hangs over the seam still fits when its second pair
// lies over the slot. The two-holder jig takes a plate in each holder by its own rules.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/robots/PartDropping.h"

#include "sim3d/welding/WeldTargets.h"

#include "sim3d/engine/WyObjectData.h"

#include "sim3d/engine/Geometry.h"

using namespace sim3d;

namespace {

// Plate n of the layout lying on the floor at x, z = 0.6.
celltest::KeyChange floorPlate(int n, double x)
{
    const std::string id = std::to_string(n);
    return {"Objects", "OB" + id,
            "PLATE" + id + ",WPLATE1," + id + "," + id + "," + std::to_string(x) + ",0.0,0.6,0.0,0.05,0.004,0.05,0,0.0,0,0,0,15126216,0,0,0,1"};
}

// Plates 9 to 12 on the floor beside the bench; plate 13 standing over the jig's slot 12.
std::vector<celltest::KeyChange> platesBeside()
{
    std::vector<celltest::KeyChange> keys = {{"Objects", "Count", "13"},
                                             {"Objects", "OB5", "JIG1,WELDJIG1,5,5,0.1961,0.8,0.1961,0.0,6.0,0.0,0.0,0,0.0,0,0,0,-1,0,0,0,0"}};
    for (int n = 9; n <= 12; ++n) keys.push_back(floorPlate(n, 0.7 + 0.1 * n));
    keys.push_back({"Objects", "OB13", "PLATE13,WPLATE1,13,13,0.2138,0.9,0.2138,0.0,0.05,0.004,0.05,1,0.0,0,0,0,15126216,0,0,0,1"});
    return keys;
}

class WeldJigs : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell(platesBeside(), "WELDCELL.3DC"));
        jig = FindObjectByName(ctx(), "JIG1");
        ASSERT_NE(jig, nullptr);
        host.clear();
    }
    gfx::Clump* plate(int intId) { return FindObjectByIntId(ctx(), intId); }
    gfx::Vec3 slotPoint(int slot) { return jig->toWorld(jig->vertex(slot)); }
    // The plate held 5 cm over the point, square to the world, and let go.
    gfx::Clump* letGoOver(gfx::Clump* p, gfx::Vec3 at)
    {
        p->setJoint(gfx::Matrix::translation({at.x, at.y + 0.05f, at.z}));
        return DropPart(ctx(), *p);
    }
    gfx::Clump* jig = nullptr;
};

}  // namespace

TEST_F(WeldJigs, PlatesNamedByTheJigOrStandingOverItAreInItsSlotsAfterTheLoad)
{
    gfx::Clump* holder3 = jig->findTagged(3);
    gfx::Clump* holder2 = jig->findTagged(2);
    EXPECT_EQ(plate(6)->parent(), holder3);
    celltest::expectNear(plate(6)->worldOrigin(), slotPoint(13), 1e-5f);
    EXPECT_NEAR(GetClumpWorldAngle(*plate(6)), -45, 1e-3);
    // Plate 7 is not named by this jig: it stays on the floor.
    EXPECT_EQ(plate(7)->parent(), nullptr);
    EXPECT_EQ(plate(13)->parent(), holder2);
    celltest::expectNear(plate(13)->worldOrigin(), slotPoint(12), 1e-5f);
    EXPECT_NEAR(GetClumpWorldAngle(*plate(13)), 45, 1e-3);
}

TEST_F(WeldJigs, SlotTwelveTakesThreePlatesTheThirdStacked)
{
    gfx::Clump* holder2 = jig->findTagged(2);
    const gfx::Vec3 over = slotPoint(12);
    ASSERT_EQ(holder2->childCount(), 1);  // plate 13 from the load
    letGoOver(plate(9), over);
    EXPECT_EQ(plate(9)->parent(), holder2);
    celltest::expectNear(plate(9)->worldOrigin(), over, 1e-5f);
    letGoOver(plate(10), over);
    EXPECT_EQ(plate(10)->parent(), holder2);
    celltest::expectNear(plate(10)->worldOrigin(), over + gfx::Vec3{0.0284f, 0.0284f, 0}, 1e-5f);
    EXPECT_TRUE(replies().empty());
    // A fourth finds no room: set down at the bench's height where it was let go.
    letGoOver(plate(11), over);
    EXPECT_EQ(plate(11)->parent(), nullptr);
    celltest::expectNear(plate(11)->worldOrigin(), {over.x, 0.8f, over.z}, 1e-5f);
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG ErrorPutPartOnJig"});
}

TEST_F(WeldJigs, SlotThirteenTakesTwoPlates)
{
    gfx::Clump* holder3 = jig->findTagged(3);
    letGoOver(plate(9), slotPoint(13));
    EXPECT_EQ(plate(9)->parent(), holder3);
    EXPECT_NEAR(GetClumpWorldAngle(*plate(9)), -45, 1e-3);
    letGoOver(plate(10), slotPoint(13));
    EXPECT_EQ(plate(10)->parent(), nullptr);
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG ErrorPutPartOnJig"});
}

TEST_F(WeldJigs, APlateOverTheSeamFitsByItsSecondPairOfCorners)
{
    // Centre 2 cm from the seam on slot 12's side: corner 3 reaches across the seam (over slot 13), corners 4
    // and 5 lie over slot 12.
    const gfx::Vec3 centre = jig->toWorld({-0.02f + 0.01414f, 0.04f, 0.01414f});
    letGoOver(plate(9), centre);
    EXPECT_EQ(plate(9)->parent(), jig->findTagged(2));
    EXPECT_TRUE(replies().empty());
    // Slid along the seam too, corner 5 lies beyond the slot's end: no pair of corners agrees on a slot.
    letGoOver(plate(10), jig->toWorld({-0.02f + 0.0495f, 0.04f, -0.0212f}));
    EXPECT_EQ(plate(10)->parent(), nullptr);
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG ErrorPutPartOnJig"});
}

TEST_F(WeldJigs, APlateLetGoAwayFromAnyJigFallsAsAnyPart)
{
    gfx::Clump* p = plate(12);
    const gfx::Vec3 beside{-0.3f, 0.9f, -0.3f};
    letGoOver(p, beside);
    EXPECT_EQ(p->parent(), nullptr);
    EXPECT_TRUE(replies().empty());
    EXPECT_FALSE(cell().actions.empty()) << "its fall is queued";
}

namespace {

// A two-holder jig turned by 20 degrees on the bench, and plates 10 to 14 on the floor.
class WeldJigA : public WeldJigs {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        std::vector<celltest::KeyChange> keys = {{"Objects", "Count", "14"},
                                                 {"Objects", "OB9", "JIGA,WELDJIGA,9,9,0.35,0.8,-0.2,20.0,1.0,1.0,1.0,0,0.0,0,0,0,-1,0,0,0,0"}};
        for (int n = 10; n <= 14; ++n) keys.push_back(floorPlate(n, 0.6 + 0.1 * n));
        ASSERT_TRUE(openCell(keys, "WELDCELL.3DC"));
        jig = FindObjectByName(ctx(), "JIGA");
        ASSERT_NE(jig, nullptr);
        host.clear();
    }
    gfx::Clump* slot(int tag) { return jig->findTagged(tag); }
    // The plate's place on the slot's holder.
    gfx::Vec3 place(int tag) { return slot(tag)->toWorld(slot(tag)->vertex(5)); }
};

}  // namespace

TEST_F(WeldJigA, EachHolderTakesPlatesByTheJigsRules)
{
    const float d1 = 0.0015f;
    // Plate by plate: the slot it is let go over, the slot it lands in (0: refused), its offset from the place
    // and its turn on top of the jig's.
    const struct {
        int plate, over, into;
        gfx::Vec3 offset;
        float turn;
    } steps[] = {
        {10, 12, 12, {d1, -d1, 0}, -45},  // slot 11 empty: the full offset
        {11, 11, 0, {}, 0},               // slot 12 holds exactly one plate: slot 11 refuses
        {12, 12, 12, {d1, -d1, 0}, -45},  // a second plate while the holder has one
        {13, 11, 11, {}, 45},             // slot 12 has two now
        {14, 12, 0, {}, 0},               // two are all a holder takes
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.plate);
        host.clear();
        letGoOver(plate(s.plate), place(s.over));
        if (s.into == 0) {
            EXPECT_EQ(plate(s.plate)->parent(), nullptr);
            EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG ErrorPutPartOnJig"});
            continue;
        }
        EXPECT_EQ(plate(s.plate)->parent(), slot(s.into));
        celltest::expectNear(plate(s.plate)->worldOrigin(), place(s.into) + s.offset, 1e-5f);
        EXPECT_NEAR(GetClumpWorldAngle(*plate(s.plate)), 20 + s.turn, 1e-3);
        EXPECT_TRUE(replies().empty());
    }
    // The slots stay hidden; the plates they hold stay in sight.
    EXPECT_EQ(slot(11)->state(), gfx::kClumpOff);
    for (int p : {10, 12, 13}) EXPECT_EQ(plate(p)->state(), gfx::kClumpOn) << p;
}

TEST_F(WeldJigA, SlotTwelvesPlateSitsCloserWhenSlotElevenIsTaken)
{
    letGoOver(plate(10), place(11));
    ASSERT_EQ(plate(10)->parent(), slot(11));
    letGoOver(plate(11), place(12));
    ASSERT_EQ(plate(11)->parent(), slot(12));
    celltest::expectNear(plate(11)->worldOrigin(), place(12) + gfx::Vec3{0.00075f, -0.00075f, 0}, 1e-5f);
}

// A click in mode 7 on the two-holder jig: its clamp 4 aims at the point its link names, tilted along the line
// from the robot (the robot here is no WY9, so the point is not moved); the jig's foot at the point its
// uniform-scale field names, the torch upright; the wrist's roll is 90 either way.
TEST_F(WeldJigA, ClickTargetsOnTheJig)
{
    const WyObjectData& r = *recordOf(jig);
    const gfx::Vec3 linkPoint = jig->toWorld(jig->vertex(r.link));
    const gfx::Vec3 robot = FindObjectByName(ctx(), "ROBOT1")->worldOrigin();
    auto flat = [&](gfx::Vec3 p) { return std::hypot(p.x - robot.x, p.z - robot.z); };
    const struct {
        gfx::Clump* clicked;
        gfx::Vec3 point;
        double pitch;
    } cases[] = {{jig->findTagged(4), linkPoint, flat(jig->worldOrigin()) < flat(linkPoint) ? 135.0 : 45.0},
                 {jig, jig->toWorld(jig->vertex(r.uniformScale)), 90.0}};
    for (const auto& c : cases) {
        const WeldClickTarget t = WeldingClickTarget(ctx(), *c.clicked);
        celltest::expectNear(t.point, c.point, 1e-5f);
        EXPECT_TRUE(t.ownPose);
        EXPECT_EQ(t.pitch, c.pitch);
        EXPECT_EQ(t.roll, 90);
        EXPECT_EQ(t.joint5, 2);
    }
}
