// The two-arm pneumatic station on its stand-in shape: which arm moves, how far, in what order and
// when, and what it refuses.
#include "tests/cim/CimCellTest.h"

#include "sim3d/CellSim/cim/PneumaticStation.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/WyObjectData.h"

#include <cmath>

namespace cimtest {
namespace {

constexpr int kStation = 17, kTemplate = 50, kPart = 51;

class PneumaticStation : public CimCell {
protected:
    void SetUp() override
    {
        CimCell::SetUp();
        ASSERT_TRUE(openCim({{"Objects", "Count", "5"},
                             {"Objects", "OB5", "PNEU1,PNEUST,17,17,1.2,0.0,-0.8,0.0,1.0,1.0,1.0,0,0.0,0,0,0,-1,0,0,0,1"}}));
        ASSERT_NE(object(kStation), nullptr);
        // A template at the station's place 1 and a part at place 2.
        send("CREATE 50 0 17 1");
        send("CREATE 51 1 17 2");
        ASSERT_NE(object(kTemplate), nullptr);
        ASSERT_NE(object(kPart), nullptr);
    }
    sim3d::CimRobotEntry& station()
    {
        for (sim3d::CimRobotEntry& e : cim().robots)
            if (e.robot == object(kStation)->handle()) return e;
        throw std::runtime_error("the station is not registered");
    }
    void pickOrPlace(int obj, int device, int position, bool pick)
    {
        sim3d::PneuStationPickOrPlace(ctx(), cim(), station(), kStation, obj, device, position, pick);
    }
    std::vector<sim3d::MovementNode> jointNodes()
    {
        std::vector<sim3d::MovementNode> out;
        for (const sim3d::MovementNode& n : station().nodes)
            if (n.type == sim3d::kNodeJoint) out.push_back(n);
        return out;
    }
    gfx::Vec3 partOrigin(int tag) { return object(kStation)->findTagged(tag)->joint().origin(); }
};

TEST_F(PneumaticStation, PickingAPartIsAPureLiftOfArmBDownAndUpAgain)
{
    const gfx::Vec3 column = partOrigin(201);
    const std::int64_t now = sim3d::tickCountMs();
    pickOrPlace(kPart, kStation, 2, true);
    const auto n = jointNodes();
    ASSERT_EQ(n.size(), 32u);
    const std::int64_t s = station().stepTime;
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(n[i].extra, 2);
        EXPECT_NEAR(n[i].inc[0], -0.1f / 16, 1e-7) << i;
        EXPECT_EQ(n[i].inc[1], 0) << i;
        EXPECT_EQ(n[i].due, now + std::int64_t(i) * (s / 32)) << i;
        EXPECT_NEAR(n[16 + i].inc[0], 0.1f / 16, 1e-7) << i;
        EXPECT_EQ(n[16 + i].due, now + s / 2 + std::int64_t(i) * (s / 32)) << i;
    }
    EXPECT_EQ(station().gripperFree, 0);
    settle();
    // The part hangs 0.075 under arm B's holder, and the arm is back where it started.
    gfx::Clump* part = object(kPart);
    EXPECT_EQ(part->parent(), object(kStation)->findTagged(203));
    EXPECT_NEAR(part->joint().origin().y, -0.075f, 1e-6);
    const gfx::Vec3 after = partOrigin(201);
    EXPECT_NEAR(after.y, column.y, 1e-5);
    EXPECT_NEAR(after.x, column.x, 1e-5);
}

TEST_F(PneumaticStation, PlacingAPartElsewhereTurnsBeforeLoweringAndLiftsBeforeTurningBack)
{
    pickOrPlace(kPart, kStation, 2, true);
    settle();
    pickOrPlace(kPart, 4, 5, false);  // into place 5 of the rack
    const auto n = jointNodes();
    ASSERT_EQ(n.size(), 32u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(n[i].inc[1], -90.0f / 8, 1e-5) << i;       // turn first
        EXPECT_NEAR(n[8 + i].inc[0], -0.1f / 8, 1e-7) << i;    // then lower
        EXPECT_NEAR(n[16 + i].inc[0], 0.1f / 8, 1e-7) << i;    // lift first
        EXPECT_NEAR(n[24 + i].inc[1], 90.0f / 8, 1e-5) << i;   // then turn back
    }
    settle();
    EXPECT_EQ(object(kPart)->parent(), object(4));
    EXPECT_EQ(station().gripperFree, 1);
}

TEST_F(PneumaticStation, TheTemplateGoesWithArmA)
{
    // Picking at its own place: a pure lift of 0.07 with arm A.
    pickOrPlace(kTemplate, kStation, 1, true);
    auto n = jointNodes();
    ASSERT_EQ(n.size(), 32u);
    EXPECT_EQ(n[0].extra, 1);
    EXPECT_NEAR(n[0].inc[0], -0.07f / 16, 1e-7);
    settle();
    EXPECT_EQ(object(kTemplate)->parent(), object(kStation)->findTagged(103));
    const gfx::Vec3 held = object(kTemplate)->joint().origin();
    EXPECT_NEAR(held.x, -0.1f, 1e-6);
    EXPECT_NEAR(held.y, -0.035f, 1e-6);
    // Put back at its own place: it turns by 180 degrees (the template's turn) and lowers.
    pickOrPlace(kTemplate, kStation, 1, false);
    n = jointNodes();
    ASSERT_EQ(n.size(), 32u);
    EXPECT_NEAR(n[0].inc[1], 180.0f / 8, 1e-5);
    EXPECT_NEAR(n[8].inc[0], -0.07f / 8, 1e-7);
    EXPECT_EQ(station().approach, 90);
}

TEST_F(PneumaticStation, RefusesWhatItCannotDo)
{
    struct Case {
        const char* what;
        int object, device, position;
        bool pick;
    };
    const Case cases[] = {
        {"position 3 has nothing to give", kPart, kStation, 3, true},
        {"the station itself is no object", kStation, kStation, 2, true},
        {"a rack is neither part nor template", 4, kStation, 2, true},
        {"a place with an empty gripper", kPart, kStation, 2, false},
    };
    for (const Case& c : cases) {
        sim3d::PneuStationPickOrPlace(ctx(), cim(), station(), kStation, c.object, c.device, c.position, c.pick);
        EXPECT_TRUE(station().nodes.empty()) << c.what;
        EXPECT_EQ(station().gripperFree, 1) << c.what;
    }
    // A second pick while holding the part leaves the queue as the first made it.
    pickOrPlace(kPart, kStation, 2, true);
    const std::size_t queued = station().nodes.size();
    pickOrPlace(kTemplate, kStation, 1, true);
    EXPECT_EQ(station().nodes.size(), queued);
}

}  // namespace
}  // namespace cimtest
