// The program screen's tiling and cascade of the program windows in their room.
#include <gtest/gtest.h>

#include "shell/state/ProgramScreenLayout.h"

namespace {

TEST(ProgramScreenLayout, TilesShareTheRoomWithoutGapOrOverlap)
{
    const LayoutRect room{10, 20, 1001, 800};
    for (bool vertical : {false, true}) {
        for (int count : {1, 2, 3, 7}) {
            const auto places = TilePlaces(room, count, vertical);
            ASSERT_EQ(places.size(), std::size_t(count));
            int edge = vertical ? room.x : room.y;
            for (const LayoutRect& p : places) {
                EXPECT_EQ(vertical ? p.x : p.y, edge) << count << (vertical ? " vertical" : " horizontal");
                edge = vertical ? p.Right() : p.Bottom();
                EXPECT_EQ(vertical ? p.height : p.width, vertical ? room.height : room.width);
            }
            EXPECT_EQ(edge, vertical ? room.Right() : room.Bottom());
        }
    }
    EXPECT_TRUE(TilePlaces(room, 0, false).empty());
    EXPECT_TRUE(TilePlaces({0, 0, 0, 0}, 2, true).empty());
}

TEST(ProgramScreenLayout, CascadeGivesEachWindowTheRoomLessTheStaircase)
{
    const struct {
        LayoutRect room;
        int count, step;
        LayoutRect front;  // the window in front (the last)
    } cases[] = {
        {{0, 0, 1066, 840}, 1, 26, {0, 0, 1066, 840}},
        {{0, 0, 1066, 840}, 2, 26, {26, 26, 1040, 814}},
        {{0, 0, 1066, 840}, 3, 26, {52, 52, 1014, 788}},
        // A room of a small screen, left of a lathe's position window.
        {{0, 0, 600, 520}, 3, 26, {52, 52, 548, 468}},
    };
    for (const auto& c : cases) {
        const auto places = CascadePlaces(c.room, c.count, c.step);
        ASSERT_EQ(places.size(), std::size_t(c.count));
        EXPECT_EQ(places.back(), c.front) << c.count;
        for (std::size_t i = 0; i < places.size(); ++i) {
            // One size, each a title below and right of the one behind it, all inside the room.
            EXPECT_EQ(places[i].width, places.back().width);
            EXPECT_EQ(places[i].height, places.back().height);
            EXPECT_EQ(places[i].x, c.room.x + int(i) * c.step);
            EXPECT_EQ(places[i].y, c.room.y + int(i) * c.step);
            EXPECT_LE(places[i].Right(), c.room.Right());
            EXPECT_LE(places[i].Bottom(), c.room.Bottom());
        }
    }
}

TEST(ProgramScreenLayout, ALongCascadeStartsAgainRatherThanShrinkBelowHalfTheRoom)
{
    const LayoutRect room{0, 0, 400, 300};
    const auto places = CascadePlaces(room, 12, 26);
    ASSERT_EQ(places.size(), 12u);
    for (const LayoutRect& p : places) {
        EXPECT_GE(p.width * 2, room.width);
        EXPECT_GE(p.height * 2, room.height);
        EXPECT_LE(p.Right(), room.Right());
        EXPECT_LE(p.Bottom(), room.Bottom());
    }
    // 150 / 26: five steps, then the staircase starts again at the corner.
    EXPECT_EQ(places[5].x, 130);
    EXPECT_EQ(places[6].x, 0);
    // A room too small for any step stacks the windows at its corner, each the whole room.
    for (const LayoutRect& p : CascadePlaces({5, 5, 30, 30}, 3, 26)) EXPECT_EQ(p, (LayoutRect{5, 5, 30, 30}));
}

}  // namespace
