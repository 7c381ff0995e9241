// Machine cycles of a CIM cell: status pictures and the door flags shared by machine type.
#include "tests/cim/CimCellTest.h"

#include "sim3d/engine/WyObjectData.h"

#include "gfx/Texture.h"

#include <cmath>

namespace cimtest {
namespace {

TEST_F(CimCell, AMachineStationShowsItsStatusPicture)
{
    ASSERT_TRUE(openCim());
    gfx::Clump* mill = object(3);
    const int face = mill->polygonTagged(1);
    ASSERT_NE(face, 0);
    send("START 3");
    EXPECT_EQ(mill->polygon(face).texture, gfx::Texture::load("MILL_S1.BMP"));
    send("END 203");  // 203 stands for machine 3 when there is no object 203
    EXPECT_EQ(mill->polygon(face).texture, gfx::Texture::load("MILL_S0.BMP"));
    clearLines();
    fs::remove(resources / "MILL_S1.BMP");
    gfx::Texture::clearCache();
    send("START 3");
    EXPECT_TRUE(saw("SetMachineStatus Error: Cannot read MILL_S1.BMP"));
}

// A mill with a door 4, a table 2, a carriage 3, the lid 31, the pistons 61 to 64, the levers 71 to 78 and
// the vise 200 with its jaws 201 and 202.
gfx::ClumpPtr doveMillShape()
{
    gfx::ClumpPtr mill = simtest::group(0, {2, 3, 4, 31, 61, 62, 63, 64, 71, 72, 73, 74, 75, 76, 77, 78});
    mill->addChild(simtest::group(200, {201, 202}));
    return mill;
}

TEST_F(CimCell, DoorFlagsAreSharedByMachineType)
{
    writeShape("DOVEMILL.RWX", doveMillShape());
    ASSERT_TRUE(openCim({{"Objects", "Count", "6"},
                         {"Objects", "OB5", "DM1,DOVEMILL,5,5,1.2,0.8,-0.8,0.0,1.0,1.0,1.0,0,0.6,0,0,0,-1,0,0,0,1"},
                         {"Objects", "OB6", "DM2,DOVEMILL,6,6,-1.2,0.8,-0.8,0.0,1.0,1.0,1.0,0,0.6,0,0,0,-1,0,0,0,1"}}));
    ASSERT_NE(object(5), nullptr);
    ASSERT_NE(object(6), nullptr);
    auto doorOf = [&](int id) {
        gfx::Clump* door = object(id)->findTagged(4);
        return door ? door->joint().origin() : gfx::Vec3{9, 9, 9};
    };
    send("START 5");
    EXPECT_NEAR(doorOf(5).y, -0.16f, 1e-6);
    // The second machine of the type finds the flag set: its door stays.
    send("START 6");
    EXPECT_NEAR(doorOf(6).y, 0, 1e-6);
    // The second's END opens the first's flag: the first's own END then leaves its door closed.
    send("END 6");
    EXPECT_NEAR(doorOf(6).y, 0, 1e-6);
    send("END 5");
    EXPECT_NEAR(doorOf(5).y, -0.16f, 1e-6);
}

TEST_F(CimCell, AMillClampsAndStretchesItsPistonsWhateverItsDoorDoes)
{
    writeShape("DOVEMILL.RWX", doveMillShape());
    ASSERT_TRUE(openCim({{"Objects", "Count", "6"},
                         {"Objects", "OB5", "DM1,DOVEMILL,5,5,1.2,0.8,-0.8,0.0,1.0,1.0,1.0,0,0.6,0,0,0,-1,0,0,0,1"},
                         {"Objects", "OB6", "DM2,DOVEMILL,6,6,-1.2,0.8,-0.8,0.0,1.0,1.0,1.0,0,0.6,0,0,0,-1,0,0,0,1"}}));
    auto joint = [&](int id, int tag) { return object(id)->findTagged(tag)->joint(); };
    auto jaw = [&](int id) { return object(id)->findTagged(200)->findTagged(201)->joint().origin(); };
    send("START 5");
    send("START 6");  // its door stays open (the flag is the first's), its clamping works all the same
    for (int id : {5, 6}) {
        SCOPED_TRACE(id);
        EXPECT_NEAR(jaw(id).x, -0.047f, 1e-6);
        EXPECT_NEAR(joint(id, 31).origin().y, 0, 1e-6);
        const gfx::Vec3 far = joint(id, 61).transformPoint({0, 0, 0.001f});  // 80 times stretched along z
        EXPECT_NEAR(far.z, -0.04f + 0.08f, 1e-5);
        EXPECT_NEAR(joint(id, 63).transformPoint({0, 0.001f, 0}).y, -0.0827f + 0.1654f, 1e-5);
        EXPECT_NEAR(joint(id, 73).transformPoint({0, 1, 0}).z, std::sin(-73.4 * M_PI / 180), 1e-5);
    }
    send("END 6");
    const gfx::Vec3 lid = joint(6, 31).transformPoint({0, 0, 1});  // at (0, 0.345, -0.12), turned -40 about x
    EXPECT_NEAR(lid.y, 0.345 + std::sin(40 * M_PI / 180), 1e-5);
    EXPECT_NEAR(lid.z, -0.12 + std::cos(40 * M_PI / 180), 1e-5);
    EXPECT_NEAR(jaw(6).x, -0.125f, 1e-6);
    EXPECT_NEAR(joint(6, 62).transformPoint({0, 0, 0.001f}).z, 0.09f + 0.18f, 1e-5);
    EXPECT_NEAR(joint(6, 73).transformPoint({0, 1, 0}).y, 1, 1e-6);
    // A mill that lacks a part it names does not cycle (result 0): its door stays where it was.
    // (The builder needs the levers and the lid; the pistons are what this one lacks.)
    writeShape("DOVEMILL.RWX", simtest::group(0, {2, 3, 4, 31, 71, 72, 73, 74, 75, 76, 77, 78}));
    ASSERT_TRUE(openCim({{"Objects", "Count", "5"},
                         {"Objects", "OB5", "DM1,DOVEMILL,5,5,1.2,0.8,-0.8,0.0,1.0,1.0,1.0,0,0.6,0,0,0,-1,0,0,0,1"}}));
    sim3d::cimShared().doors = {};
    send("START 5");
    EXPECT_NEAR(object(5)->findTagged(4)->joint().origin().y, 0, 1e-6);
}

}  // namespace
}  // namespace cimtest

namespace cimtest {
namespace {

// The glue process of the arm (robot 1) with the glue station 6 beside it and the rack 4 as the work.
class GlueProcess : public CimCell {
protected:
    void SetUp() override
    {
        CimCell::SetUp();
        ASSERT_TRUE(openCim({{"Objects", "Count", "5"},
                             {"Objects", "OB5", "GLUE1,GLUE,6,6,-0.25,0.8,0.05,0.0,1.0,1.0,1.0,0,0.0,0,0,0,-1,1,0,0,1"}}));
        ASSERT_NE(object(6), nullptr);
        ASSERT_NE(object(6)->findTagged(8), nullptr);
        gunHandle = object(6)->findTagged(8)->handle();
    }
    sim3d::CimRobotEntry& arm() { return cim().robots[0]; }
    // The gun changes hands (and clump) as it is taken and put back: found by its handle each time.
    gfx::Clump* gun() { return gfx::Clump::fromHandle(gunHandle); }
    std::uint32_t gunHandle = 0;
};

TEST_F(GlueProcess, TheArmTakesTheGunToTheWorkAndPutsItBack)
{
    ASSERT_NE(object(1), nullptr);
    ASSERT_NE(object(4), nullptr);
    ASSERT_EQ(arm().robot, object(1)->handle());
    const std::int64_t t0 = sim3d::tickCountMs() + 55;  // the line runs on the next tick
    const std::int64_t s = arm().stepTime;
    send("START 6 1 4");
    // The gun is taken after the moves over and down to it, due from t0 + s/5 on.
    const auto& n = arm().nodes;
    std::size_t take = 0;
    while (take < n.size() && n[take].type != sim3d::kNodeTakeTool) ++take;
    ASSERT_LT(take, n.size());
    ASSERT_GT(take, 0u);
    EXPECT_EQ(n[take].object, object(6)->handle());
    EXPECT_EQ(n[take].holder, arm().joints[4]);
    EXPECT_EQ(n[take].angle, 90);
    EXPECT_GE(n[take - 1].due, t0 + s / 5);
    EXPECT_LT(n[take - 1].due, t0 + 2 * s / 5);
    EXPECT_EQ(arm().gripperFree, 0);
    settle();
    ASSERT_NE(gun(), nullptr);
    ASSERT_NE(gun()->parent(), nullptr);
    EXPECT_EQ(gun()->parent()->handle(), arm().joints[4]);
    // Over the work: the gun's grip 0.11 above the rack's origin.
    const gfx::Vec3 W = object(4)->worldOrigin();
    gfx::Clump* gripper = gfx::Clump::fromHandle(arm().joints[4]);
    ASSERT_NE(gripper, nullptr);
    const gfx::Vec3 tip = gripper->worldOrigin();
    EXPECT_NEAR(tip.x, W.x, 0.02f);
    EXPECT_NEAR(tip.z, W.z, 0.02f);
    clearLines();
    send("START 6 1 4");
    EXPECT_TRUE(saw("Cannot start process. The glue process of GLUE1 is already started."));
    EXPECT_TRUE(arm().nodes.empty());
    send("END 6 1 4");
    settle();
    ASSERT_NE(gun(), nullptr);
    EXPECT_EQ(gun()->parent(), object(6));
    const gfx::Vec3 rest = gun()->joint().origin();
    EXPECT_NEAR(rest.x, 0.087f, 1e-5);
    EXPECT_NEAR(rest.y, 0.16f, 1e-5);
    EXPECT_NEAR(rest.z, 0, 1e-5);
    EXPECT_EQ(arm().gripperFree, 1);
    send("END 6 1 4");
    EXPECT_TRUE(saw("Cannot end process. The glue process of GLUE1 is already ended."));
}

TEST_F(GlueProcess, RefusesMissingObjectsAndOtherDevices)
{
    clearLines();
    send("START 99 1 4");
    EXPECT_TRUE(saw("Cannot start machine!"));
    send("START 4 1 3");  // a rack is no glue station
    EXPECT_TRUE(arm().nodes.empty());
    EXPECT_EQ(arm().gripperFree, 1);
    // A robot holding a part cannot start a process.
    send("CREATE 100 1 4 1");
    send("MOVE 1 100 4 1");
    settle();
    ASSERT_EQ(arm().gripperFree, 0);
    clearLines();
    send("START 6 1 4");
    EXPECT_TRUE(saw("Cannot start process. The glue process of GLUE1 is already started."));
    EXPECT_EQ(gun()->parent(), object(6));
}

}  // namespace
}  // namespace cimtest
