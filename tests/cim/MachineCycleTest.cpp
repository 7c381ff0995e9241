// Machine cycles of a CIM cell: status pictures and the door flags shared by machine type.
#include "tests/cim/CimCellTest.h"

#include "sim3d/engine/WyObjectData.h"

#include "gfx/Texture.h"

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

TEST_F(CimCell, DoorFlagsAreSharedByMachineType)
{
    // A mill with a door 4, a table 2 and a vise 3.
    writeShape("DOVEMILL.RWX", simtest::group(0, {2, 3, 4}));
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

}  // namespace
}  // namespace cimtest
