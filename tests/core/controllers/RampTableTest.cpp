#include "core/controllers/RampTable.h"

#include <gtest/gtest.h>

TEST(RampTable, StepsAccumulateTheLevelsBelowPlusTheLatencyPart)
{
    // 50 ms updates, T = 1/1200 min: level 1 = 4000 (5 T + 10 T) = 50; level 2 = 4000 (15 T + 20 T) = 116.67.
    // A feed that does not rise keeps the steps of the level before and adds no distance.
    const auto table = LoadRampTable("5 10 10 20", 4, 50, 1.0, 4000);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 4u);
    EXPECT_EQ((*table)[0].steps, 0);
    EXPECT_EQ((*table)[1].steps, 50);
    EXPECT_EQ((*table)[2].steps, 50);
    EXPECT_EQ((*table)[3].steps, 117);
    EXPECT_DOUBLE_EQ((*table)[3].feed, 20);
    // The latency factor scales only the part of the level itself: 4000 (15 T + 2 * 20 T) = 183.33.
    const auto late = LoadRampTable("5 10 10 20", 4, 50, 2.0, 4000);
    ASSERT_TRUE(late);
    EXPECT_EQ((*late)[3].steps, 183);
}

TEST(RampTable, TheUpdatePeriodScalesTheSteps)
{
    const auto fast = LoadRampTable("5 10 20", 3, 25, 1.0, 4000);
    const auto slow = LoadRampTable("5 10 20", 3, 50, 1.0, 4000);
    ASSERT_TRUE(fast && slow);
    EXPECT_EQ((*fast)[2].steps, 58);   // 4000 * 35 / 2400 = 58.33
    EXPECT_EQ((*slow)[2].steps, 117);  // 4000 * 35 / 1200 = 116.67
}

TEST(RampTable, RefusedWhenEmptyOrShort)
{
    EXPECT_FALSE(LoadRampTable("5 10 20", 0, 50, 1.0, 4000));
    EXPECT_FALSE(LoadRampTable("5 10", 3, 50, 1.0, 4000));
    EXPECT_FALSE(LoadRampTable("", 1, 50, 1.0, 4000));
    EXPECT_FALSE(LoadRampTable("5 x 20", 3, 50, 1.0, 4000));
}
