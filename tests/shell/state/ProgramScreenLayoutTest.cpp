// The arrangements of the program windows in their room (tiled, cascaded, on a staircase of titles behind the one in
// front) and the places of minimised windows' icons.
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

// Many windows tiled: where a strip each would leave them narrower (lower) than the least size, a grid of strips that
// keep it, every window its own part of the room (no title under another window), the room covered whole.
TEST(ProgramScreenLayout, ManyTiledWindowsStandInAGridThatKeepsTheLeastSize)
{
    const LayoutRect room{0, 0, 820, 640};
    const LeastSize least{200, 120};
    const struct {
        int count;
        bool vertical;
        int columns, rows;  // the grid: windows side by side and one above the other in the first line
    } cases[] = {
        {3, true, 3, 1},    // wide enough: strips
        {3, false, 1, 3},
        {12, true, 4, 3},   // 820 / 200: four side by side, three rows
        {12, false, 3, 5},  // 640 / 120: five one above the other, three columns (the last of two)
        {5, true, 4, 2},    // a last row of one, the room's whole width
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.vertical ? " vertical" : " horizontal"));
        const auto places = TilePlaces(room, c.count, c.vertical, least);
        ASSERT_EQ(places.size(), std::size_t(c.count));
        long long area = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
            const LayoutRect& p = places[i];
            EXPECT_GE(p.width, c.vertical ? least.width : 1);
            EXPECT_GE(p.height, c.vertical ? 1 : least.height);
            EXPECT_TRUE(p.x >= room.x && p.y >= room.y && p.Right() <= room.Right() && p.Bottom() <= room.Bottom());
            for (std::size_t j = 0; j < i; ++j) {
                const LayoutRect& q = places[j];
                EXPECT_FALSE(p.x < q.Right() && q.x < p.Right() && p.y < q.Bottom() && q.y < p.Bottom()) << i << " " << j;
            }
            area += static_cast<long long>(p.width) * p.height;
        }
        EXPECT_EQ(area, static_cast<long long>(room.width) * room.height) << "the room covered whole";
        const LayoutRect& first = places.front();
        EXPECT_EQ(c.vertical ? room.width / first.width : room.height / first.height, c.vertical ? c.columns : c.rows);
        EXPECT_EQ(c.vertical ? room.height / first.height : room.width / first.width, c.vertical ? c.rows : c.columns);
    }
    EXPECT_EQ(TilePlaces(room, 5, true, least).back(), (LayoutRect{0, 320, 820, 320}));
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

// A dozen windows cascaded in the rooms of a small screen: the staircase goes on past half the room, down to the least
// size, rather than start again with a title exactly over another; only a room too small for that starts again.
TEST(ProgramScreenLayout, ADozenCascadedWindowsKeepEveryTitleWhileTheyKeepTheLeastSize)
{
    const LeastSize least{240, 160};
    const struct {
        LayoutRect room;
        int count, step;
        int restartAt;  // the first window back at the corner; 0: none
    } cases[] = {
        {{0, 0, 873, 620}, 12, 28, 0},    // a mill at 1024 x 768: 308 of 620 (half is 310 only: 11 steps)
        {{0, 0, 608, 655}, 12, 28, 0},    // a lathe at 1024 x 768, left of its position window: windows 300 wide
        {{0, 0, 1066, 840}, 12, 28, 0},
        {{0, 0, 700, 400}, 12, 28, 9},    // 400 - 160: eight steps
    };
    for (const auto& c : cases) {
        const auto places = CascadePlaces(c.room, c.count, c.step, least);
        ASSERT_EQ(places.size(), std::size_t(c.count));
        for (int i = 1; i < c.count; ++i) {
            const bool restart = c.restartAt > 0 && i % c.restartAt == 0;
            EXPECT_EQ(places[std::size_t(i)].y, restart ? c.room.y : places[std::size_t(i) - 1].y + c.step)
                << c.room.width << "x" << c.room.height << " window " << i;
        }
        EXPECT_GE(places.back().height, std::min(least.height, c.room.height / 2));
        EXPECT_GE(places.back().width, std::min(least.width, c.room.width / 2));
        EXPECT_LE(places.back().Bottom(), c.room.Bottom());
        EXPECT_LE(places.back().Right(), c.room.Right());
    }
}

// The layouts' program windows' place: the windows behind the one in front laid a title apart, from the top, each the
// room's width down to its bottom; the one in front below their titles, whole. Too many titles for one column above the
// least the one in front keeps: they stand in columns side by side. Every title stands above every window in front of it.
TEST(ProgramScreenLayout, AStaircaseOfTitlesShowsEveryTitleAboveTheWindowInFront)
{
    const struct {
        LayoutRect room;
        int count, step, least;
        int columns;        // of the titles behind
        LayoutRect front;
    } cases[] = {
        {{480, 0, 330, 430}, 1, 28, 120, 1, {480, 0, 330, 430}},
        {{480, 0, 330, 430}, 3, 28, 120, 1, {480, 56, 330, 374}},
        {{480, 0, 330, 430}, 12, 28, 120, 1, {480, 308, 330, 122}},  // eleven titles, the one in front 122 high
        {{480, 0, 330, 400}, 12, 28, 120, 2, {480, 168, 330, 232}},  // ten fit: two columns of six and five
        {{0, 0, 310, 213}, 3, 28, 120, 1, {0, 56, 310, 157}},        // a lathe's room above its Verify bar
        {{0, 0, 310, 213}, 5, 28, 120, 2, {0, 56, 310, 157}},        // three fit: two columns of two
        {{0, 0, 310, 40}, 3, 28, 120, 1, {0, 0, 310, 40}},           // no room for a title above another window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " in " + std::to_string(c.room.width) + "x" + std::to_string(c.room.height));
        const auto places = StaircasePlaces(c.room, c.count, c.step, c.least);
        ASSERT_EQ(places.size(), std::size_t(c.count));
        EXPECT_EQ(places.back(), c.front);
        if (c.room.height < 2 * c.step) continue;
        int columns = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
            const LayoutRect& p = places[i];
            EXPECT_TRUE(p.x >= c.room.x && p.y >= c.room.y && p.Right() <= c.room.Right() && p.Bottom() == c.room.Bottom());
            if (p.y == c.room.y && i + 1 < places.size()) ++columns;
            // Its title above, or beside, every window in front of it.
            const LayoutRect title{p.x, p.y, p.width, c.step};
            for (std::size_t j = i + 1; j < places.size(); ++j) {
                const LayoutRect& q = places[j];
                EXPECT_FALSE(title.x < q.Right() && q.x < title.Right() && title.y < q.Bottom() && q.y < title.Bottom())
                    << "window " << j << " over the title of " << i;
            }
        }
        EXPECT_EQ(columns, c.count > 1 ? c.columns : 0);
    }
    EXPECT_TRUE(StaircasePlaces({0, 0, 300, 300}, 0, 28, 120).empty());
}

// Minimised windows' icons: from the bottom of the room up, clear of the bars standing over it, the first just above
// them where they take the bottom, none over another.
TEST(ProgramScreenLayout, IconsStandAboveTheBarsOverTheClientArea)
{
    const LayoutRect room{0, 0, 820, 640};
    const struct {
        std::vector<LayoutRect> bars;
        int count;
        std::vector<LayoutRect> places;
    } cases[] = {
        {{}, 2, {{0, 616, 196, 24}, {196, 616, 196, 24}}},
        // A bottom row across the room (panel and Machine Info): just above it.
        {{{0, 428, 468, 212}, {468, 428, 352, 212}}, 2, {{0, 404, 196, 24}, {196, 404, 196, 24}}},
        // A lathe's right column (position window, jog bar, logo) over a bottom row: left of it, above the row.
        {{{0, 428, 600, 212}, {600, 0, 220, 640}}, 4, {{0, 404, 196, 24}, {196, 404, 196, 24}, {392, 404, 196, 24},
                                                       {0, 380, 196, 24}}},
        // Only the bottom left taken: beside it on the bottom row first.
        {{{0, 500, 300, 140}}, 2, {{300, 616, 196, 24}, {496, 616, 196, 24}}},
    };
    for (const auto& c : cases) {
        const auto places = IconPlaces(room, c.count, 196, 24, c.bars);
        EXPECT_EQ(places, c.places);
    }
    // No place left: at the room's top left.
    EXPECT_EQ(IconPlaces({0, 0, 100, 30}, 1, 196, 24, {}), (std::vector<LayoutRect>{{0, 0, 196, 24}}));
}

}  // namespace
