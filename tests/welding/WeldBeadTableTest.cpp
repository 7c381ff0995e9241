// The bead table: every band edge of the wire speed (below 38 / 38 to 52 / 53 and more) and of the motion value
// (up to 3 / 4 to 15 / 16 to 23 / 24 and more), rows of every tap, and the taps that have no row.
#include "sim3d/welding/WeldBeadTable.h"

#include <gtest/gtest.h>

using namespace sim3d;

TEST(WeldBeadTable, BandEdges)
{
    for (auto [speed, band] : {std::pair{0, 0}, std::pair{37, 0}, std::pair{38, 1}, std::pair{52, 1}, std::pair{53, 2}, std::pair{85, 2}})
        EXPECT_EQ(WireSpeedBand(speed), band) << speed;
    for (auto [motion, band] : {std::pair{0, 0}, std::pair{3, 0}, std::pair{4, 1}, std::pair{15, 1}, std::pair{16, 2},
                                std::pair{23, 2}, std::pair{24, 3}, std::pair{27, 3}})
        EXPECT_EQ(MotionBand(motion), band) << motion;
}

TEST(WeldBeadTable, BeadsAcrossTheTable)
{
    const struct {
        int tap, speed, motion;
        float diameter;
        int shape, joining;
    } cases[] = {
        {2, 40, 10, 2.2f, 1, 1},  // the everyday setting
        {1, 37, 3, 2, 1, 1},      {1, 38, 4, 2, 3, 1},      {1, 53, 16, 1.6f, 2, 0},  {1, 52, 24, 1.2f, 2, 0},
        {2, 37, 23, 1.8f, 1, 1},  {2, 38, 16, 2, 3, 1},     {2, 53, 15, 2.8f, 3, 1},  {2, 53, 24, 1.8f, 2, 0},
        {3, 37, 24, 2, 1, 1},     {3, 52, 3, 4.5f, 1, 1},   {3, 53, 4, 3, 3, 1},      {3, 53, 27, 2, 2, 0},
        {4, 0, 0, 5.6f, 1, 1},    {4, 38, 23, 2.4f, 3, 1},  {4, 85, 3, 6.4f, 1, 1},   {4, 52, 24, 2, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tap " << c.tap << " speed " << c.speed << " motion " << c.motion);
        const std::optional<WeldBead> bead = LookUpWeldBead(c.tap, c.speed, c.motion);
        ASSERT_TRUE(bead);
        EXPECT_FLOAT_EQ(bead->diameter, c.diameter);
        EXPECT_EQ(bead->shape, c.shape);
        EXPECT_EQ(bead->joining, c.joining);
    }
}

// The welder has four taps: a tap outside them has no row to read (it once read past the table).
TEST(WeldBeadTable, NoBeadForATapOutsideOneToFour)
{
    for (int tap : {0, 5, -1, 1000}) EXPECT_FALSE(LookUpWeldBead(tap, 45, 10)) << tap;
}
