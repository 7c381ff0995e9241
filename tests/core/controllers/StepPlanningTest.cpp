/*
 * Checks how a long straight move is cut so that no axis needs more than 65,535 steps in one
 * piece. A table gives the expected number of pieces, and the loop then walks the returned end
 * points from the start, since each piece begins where the last one ended.
 */
#include "core/controllers/StepPlanning.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SplitLongMove, PiecesNeverLoadMoreThanTheCounterHolds)
{
    struct Case {
        const char* what;
        std::array<double, 3> start;
        std::array<double, 3> end;
        std::array<double, 3> spu;
        std::size_t pieces;
    };
    const Case cases[] = {
        {"20 in at 4000", {0, 0, 0}, {20, 0, 0}, {4000, 4000, 4000}, 2},
        {"40 in at 4000", {0, 0, 0}, {40, 0, 0}, {4000, 4000, 4000}, 4},
        {"16 in fits", {0, 0, 0}, {16, 0, 0}, {4000, 4000, 4000}, 1},
        {"20 in on an 8000 axis", {0, 0, 0}, {0, 20, 0}, {4000, 8000, 4000}, 4},
        {"negative, reversed axis", {5, 0, 0}, {-15, 0, 0}, {-4000, 4000, 4000}, 2},
        {"short move on the fine axis decides", {0, 0, 0}, {10, 10, 0}, {4000, 8000, 4000}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pieces = SplitLongMove(c.start, c.end, c.spu);
        ASSERT_EQ(pieces.size(), c.pieces);
        EXPECT_EQ(pieces.back(), c.end);
        std::array<double, 3> from = c.start;
        for (const auto& to : pieces) {
            double length = 0;
            for (int i = 0; i < 3; ++i) {
                const double steps = std::fabs(to[i] - from[i]) * std::fabs(c.spu[i]);
                EXPECT_LE(steps, 65535.0);
                length = std::max(length, std::fabs(to[i] - from[i]));
            }
            EXPECT_DOUBLE_EQ(length, std::fabs(c.end[0] - c.start[0]) > 0 ? std::fabs(c.end[0] - c.start[0]) / c.pieces
                                                                           : std::fabs(c.end[1] - c.start[1]) / c.pieces);
            from = to;
        }
    }
}

TEST(SplitLongMove, NonFiniteInputEndsWithoutRunningAway)
{
    // An infinite distance stays too long however often it is divided, so the call has to give up
    // by itself and still return a piece.
    const auto pieces = SplitLongMove({0, 0, 0}, {INFINITY, 0, 0}, {4000, 4000, 4000});
    EXPECT_FALSE(pieces.empty());
}
