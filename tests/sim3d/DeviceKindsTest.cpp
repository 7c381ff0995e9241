// The device kinds and the inverse kinematics of the arm robots.
#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Kinematics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sim3d;

namespace {

// Checks the device kind table and the arm solution, both of which live in the shared globals, so
// the fixture resets these around each test. A kinematics test first selects a robot by its table
// row, which sets up globals().kinematics, then solves for a target. The joints found are put
// through forward formulas that read the same record, and the result must land on the target
// again. Selecting a robot therefore has to come before both the solving and the checking.
struct DeviceKinds : ::testing::Test {
    void SetUp() override { resetGlobals(); }
    void TearDown() override { resetGlobals(); }
};

// Forward kinematics of the arm solution: joints back to the target (base frame, z up).
void armForward(const double (&j)[5], double& x, double& y, double& z)
{
    const KinematicsRecord& k = globals().kinematics;
    // Joint angles are relative, each to the link before it, so the sum of the three is the pitch
    // of the last link against the horizontal.
    const double p = j[1] + j[2] + j[3];
    const double r = k.l1 * std::cos(j[1]) + k.l2 * std::cos(j[1] + j[2]);
    const double c = k.l1 * std::sin(j[1]) + k.l2 * std::sin(j[1] + j[2]);
    // l4 adds to the reach but not to the height, so it stays level whatever the pitch; l3 follows
    // the pitch.
    const double h = r + k.l4 + k.l3 * std::cos(p);
    // l5 is a sideways offset at right angles to the arm's plane: with j[0] = 0 the target lies at
    // (h, l5).
    x = h * std::cos(j[0]) - k.l5 * std::sin(j[0]);
    y = h * std::sin(j[0]) + k.l5 * std::cos(j[0]);
    z = c + k.s + k.l3 * std::sin(p);
}

}  // namespace

TEST_F(DeviceKinds, LookupsByName)
{
    EXPECT_EQ(DeviceKindIndex("WY1"), 0);
    EXPECT_EQ(DeviceKindIndex("WY5P"), 9);
    EXPECT_EQ(DeviceKindIndex("QUILLMILL"), 37);
    EXPECT_EQ(DeviceKindIndex("LSB"), 17);
    EXPECT_EQ(DeviceKindIndex("LSB_S_M_1_5"), 17);  // every LSB type shares the row
    EXPECT_EQ(DeviceKindIndex("lsb"), -1);
    // Names are compared whole: neither case nor a trailing blank is forgiven.
    EXPECT_EQ(DeviceKindIndex("WY9 "), -1);
    EXPECT_EQ(DeviceKindIndex(std::string(64, 'W')), -1);
    // Part numbers start at 1, so part 3 reads partTags[2], which is 5 in the WY9 row.
    EXPECT_EQ(DeviceKindPartTag("WY9", 3), 5);
    EXPECT_EQ(DeviceKindPartTag("WY9", 0), -1);
    // The row holds nine tags, yet part 7 is refused although partTags[6] is 8.
    EXPECT_EQ(DeviceKindPartTag("WY9", 7), -1);
    EXPECT_EQ(DeviceKindPartTag("NOKIND", 1), -1);
}

TEST_F(DeviceKinds, RowsHoldTheirStartValues)
{
    const DeviceKindTable& t = globals().deviceKinds;
    const DeviceKind& wy9 = t[3];
    EXPECT_STREQ(wy9.name, "WY9");
    // The kind code is not the row index: WY9 sits in row 3 and has code 9.
    EXPECT_EQ(wy9.kindCode, 9);
    EXPECT_EQ(wy9.partTags, (std::array<std::int32_t, 9>{2, 1, 5, 4, 3, 0, 8, 6, 7}));
    EXPECT_FLOAT_EQ(wy9.baseHeightOffset, 0.096985f);
    EXPECT_FLOAT_EQ(wy9.links[4], -42000);
    EXPECT_FLOAT_EQ(wy9.baseAngleMin, -140);
    const DeviceKind& pneu = t[15];
    EXPECT_STREQ(pneu.name, "PNEUST");
    EXPECT_EQ(pneu.axisCodes, (std::array<std::int32_t, 6>{2, 2, 1, 2, 2, 1}));
    EXPECT_FLOAT_EQ(t[20].toolOffset, -0.018f);  // GENTRY
    EXPECT_FLOAT_EQ(t[18].links[0], 0.16f);      // WYXY travel limit in metres
    EXPECT_STREQ(t[36].name, "DOVEMILL");
    EXPECT_EQ(t[36].partTags[5], 100);
    // Axis counts by kind code.
    for (auto [code, axes] : {std::pair{1, 4}, {14, 4}, {30, 4}, {2, 2}, {20, 2}, {9, 5}, {10, 6}, {40, 3}, {41, 3},
                              {52, 0}, {101, 0}})
        EXPECT_EQ(AxisCountOfKind(code), axes) << code;
}

TEST_F(DeviceKinds, Angle2DCoversEveryQuadrant)
{
    struct Case {
        double x, y, want;
    };
    // The negative x axis gives minus pi, not plus pi, and the origin gives 0 instead of an error.
    for (Case c : {Case{1, 0, 0}, Case{0, 1, 1.570796}, Case{-1, 0, -3.141592}, Case{0, 0, 0}, Case{0, -1, -1.570796},
                   Case{1, 1, 0.785398}, Case{-1, 1, 3.141592 - 0.785398}, Case{-1, -1, 0.785398 - 3.141592},
                   Case{2, -1, -std::atan(0.5)}})
        EXPECT_NEAR(Angle2D(c.x, c.y), c.want, 1e-6) << c.x << "," << c.y;
}

TEST_F(DeviceKinds, ArmSolutionReachesItsTargets)
{
    for (const char* robot : {"WY1", "WY9", "WY4", "TQ2"}) {
        SelectRobotKinematics(DeviceKindIndex(robot));
        int solved = 0;
        for (double x : {0.25, 0.35, -0.3})
            for (double y : {-0.2, 0.15})
                for (double z : {-0.5, -0.35, -0.2})
                    for (double pitch : {-90.0, -45.0}) {
                        // No joint should come out as 9, so one left unwritten would spoil the
                        // checks below.
                        double j[5] = {9, 9, 9, 9, 9};
                        bool error = false;
                        RobotInverseKinematics(x, y, z, pitch, 30, j, &error);
                        // Some grid points may be out of reach for a robot; the count at the end
                        // keeps the test from passing by skipping nearly all 36.
                        if (error) continue;
                        ++solved;
                        double fx, fy, fz;
                        armForward(j, fx, fy, fz);
                        // pi is taken as 3.141592: the solution is good to a few tenths of a micrometre.
                        EXPECT_NEAR(fx, x, 1e-6) << robot;
                        EXPECT_NEAR(fy, y, 1e-6) << robot;
                        EXPECT_NEAR(fz, z, 1e-6) << robot;
                        // The factor is 3.141592 / 180, rounded. An exact pi would read -90 back
                        // about 0.00002 degrees off, far beyond the tolerance.
                        EXPECT_NEAR((j[1] + j[2] + j[3]) / 0.017453289, pitch, 1e-9) << robot;
                        EXPECT_NEAR(j[4], 30 * 0.017453289, 1e-12);
                    }
        EXPECT_GT(solved, 8) << robot;
    }
}

TEST_F(DeviceKinds, HorizontalArmReachesItsTargets)
{
    SelectRobotKinematics(DeviceKindIndex("WY14"));
    const KinematicsRecord& k = globals().kinematics;
    for (auto [x, y] : {std::pair{0.3, 0.1}, {-0.2, 0.25}, {0.1, -0.4}}) {
        double j[5] = {0, 0, 0, 0, 7};
        bool error = false;
        RobotInverseKinematics(x, y, 0.12, 10, 0, j, &error);
        ASSERT_FALSE(error);
        // Here both links turn in the horizontal plane, so they alone give x and y, and the height
        // goes straight into j[2].
        EXPECT_NEAR(k.l1 * std::cos(j[0]) + k.l2 * std::cos(j[0] + j[1]), x, 1e-6);
        EXPECT_NEAR(k.l1 * std::sin(j[0]) + k.l2 * std::sin(j[0] + j[1]), y, 1e-6);
        EXPECT_DOUBLE_EQ(j[2], 0.12);
        EXPECT_EQ(j[4], 7);  // the fifth value is not written
    }
}

TEST_F(DeviceKinds, TargetsOutOfReachSetTheFlagAndWriteNothing)
{
    struct Case {
        const char* robot;
        double x, y, z;
    };
    // Beyond the two links; nearer the base axis than the wrist offset (no real solution); the
    // horizontal arm's own axis (no direction).
    for (Case c : {Case{"WY1", 2.0, 0, 0}, Case{"WY9", 0.01, 0, 0.2}, Case{"WY14", 0, 0, 0}, Case{"WY14", 0.6, 0, 0}}) {
        SelectRobotKinematics(DeviceKindIndex(c.robot));
        // Distinct start values show whether a failed solve has touched the joints.
        double j[5] = {1, 2, 3, 4, 5};
        bool error = false;
        RobotInverseKinematics(c.x, c.y, c.z, -90, 0, j, &error);
        EXPECT_TRUE(error) << c.robot;
        EXPECT_EQ(j[0], 1);
        EXPECT_EQ(j[3], 4);
    }
    // Kinds without a solution leave everything alone.
    SelectRobotKinematics(DeviceKindIndex("GENTRY"));
    double j[5] = {1, 2, 3, 4, 5};
    bool error = false;
    RobotInverseKinematics(0.1, 0.1, 0.1, 0, 0, j, &error);
    // The flag stays false here too, so it alone does not tell a caller that joints were written.
    EXPECT_FALSE(error);
    EXPECT_EQ(j[0], 1);
}
