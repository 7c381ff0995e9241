/*
 * Checks the plane lookup tables, the masked midpoint and the setter that merges kind and mask
 * bits.
 */
#include "core/base/AxisVector.h"

#include <gtest/gtest.h>

namespace {

TEST(AxisTables, PlaneTables)
{
    const struct {
        // The mask has one bit per axis: plane 1 uses axes 2 and 0, so it is 4 + 1 = 5, and the
        // order of the two matters.
        int plane, mask, first, second;
    } cases[] = {{0, 3, 0, 1}, {1, 5, 2, 0}, {2, 6, 1, 2}};
    const double values[4] = {10, 20, 30, 40};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plane);
        EXPECT_EQ(PlaneAxisMask(c.plane), c.mask);
        EXPECT_EQ(PlaneFirstAxis(c.plane), c.first);
        EXPECT_EQ(PlaneSecondAxis(c.plane), c.second);
        double out[2];
        GetPlaneCoords(c.plane, values, out);
        EXPECT_EQ(out[0], values[c.first]);
        EXPECT_EQ(out[1], values[c.second]);
    }
    EXPECT_EQ(PlaneAxisMask(7), 3);  // an unknown code reads as XY, never outside the table
}

TEST(AxisTables, MidpointOfMaskedAxesOnly)
{
    const double a[4] = {2, 2, 2, 2};
    double b[4] = {4, 4, 4, 4};
    // Mask 0x5 selects axes 0 and 2, where (2 + 4) / 2 = 3 replaces the value in b.
    EXPECT_EQ(MidpointAxes(a, b, 0x5), b);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[1], 4);
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(b[3], 4);
}

TEST(AxisTables, SetAxisVectorKeepsTheUpperBits)
{
    AxisVector v{{0, 0, 0, 0}, 0x70 | CoordIncremental, 0xA3};
    const double values[4] = {1, 2, 3, 4};
    EXPECT_EQ(SetAxisVector(&v, values, 0x14, CoordMachine), &v);
    EXPECT_EQ(v.kind, 0x70 | CoordMachine);
    // The high four bits of 0xA3 stay and the low four come from 0x14, giving 0xA4.
    EXPECT_EQ(v.mask, 0xA4);
    EXPECT_EQ(v.values[3], 4);
    SetAxisVector(&v, v.values, 0x1, CoordAbsolute);  // its own values
    EXPECT_EQ(v.values[1], 2);
}

}  // namespace
