// The small-change check against the position last sent to the controller: small changes add up until they are
// sent, a move with nothing left disappears and leaves its remainder to the next, an arc's last segment goes
// exactly to the end point, and where the machine may have moved otherwise the moves measure from their start.
#include "core/engine/SentPosition.h"

#include "core/base/BlockPool.h"
#include "core/base/CommandBlock.h"
#include "core/base/GeomLib.h"
#include "tests/support/ProgramTolerance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Move {
    std::vector<double> start;  // X Y Z as programmed
    std::vector<double> target;
    unsigned mask;
    uint32_t flags = 0;
    int kind = BlockFeedMove;
};

// What the controller is sent, one entry per move: its axes and start, or "-" for a move that disappeared.
std::vector<std::string> Sent(const std::vector<Move>& moves, uint8_t forgetBefore = 0xFF)
{
    SentPosition sent;
    std::vector<std::string> out;
    for (size_t n = 0; n < moves.size(); ++n) {
        const Move& m = moves[n];
        if (n == forgetBefore) {
            CommandBlock* callback = AllocBlock(BlockCallback);
            EXPECT_TRUE(PassSentPositionCheck(sent, callback));
            FreeBlock(callback);
        }
        AxisVector target{{m.target[0], m.target[1], m.target[2], 0}, CoordMachine, static_cast<uint8_t>(m.mask)};
        double start[kMaxAxes] = {m.start[0], m.start[1], m.start[2], 0};
        CommandBlock* block = m.kind == BlockFeedMove ? NewFeedMoveBlock(&target, 10, start)
                                                      : NewRapidMoveBlock(&target, start);
        block->flags |= m.flags;
        if (!PassSentPositionCheck(sent, block)) {
            out.push_back("-");
            continue;
        }
        const AxisVector& t = *GetBlockEndPoint(block);
        const double* s = GetBlockStartPoint(block);
        std::string text;
        char word[48];
        for (int i = 0; i < 3; ++i)
            if (t.mask & (1u << i)) {
                std::snprintf(word, sizeof word, "%c%.4f ", "XYZ"[i], t.values[i]);
                text += word;
            }
        std::snprintf(word, sizeof word, "from %.4f %.4f", s[0], s[1]);
        out.push_back(text + word);
        FreeBlock(block);
    }
    return out;
}

TEST(SentPosition, SmallChangesAddUpUntilTheyAreSent)
{
    ProgramTolerance tolerance;
    // A ramp of 0.0002 a line: Y goes every second line, never lost.
    EXPECT_EQ(Sent({{{0, 0, 0}, {0.1, -0.0002, 0}, 3},
                    {{0.1, -0.0002, 0}, {0.2, -0.0004, 0}, 3},
                    {{0.2, -0.0004, 0}, {0.3, -0.0006, 0}, 3},
                    {{0.3, -0.0006, 0}, {0.4, -0.0008, 0}, 3}}),
              (std::vector<std::string>{"X0.1000 from 0.0000 0.0000", "X0.2000 Y-0.0004 from 0.1000 0.0000",
                                        "X0.3000 from 0.2000 -0.0004", "X0.4000 Y-0.0008 from 0.3000 -0.0004"}));
    // A move that changes nothing by the tolerance disappears and leaves its remainder to the next one.
    EXPECT_EQ(Sent({{{0, 0, 0}, {0.0002, 0, 0}, 1}, {{0.0002, 0, 0}, {0.0004, 0, 0}, 1}}),
              (std::vector<std::string>{"-", "X0.0004 from 0.0000 0.0000"}));
    // An axis outside a move stays where it was sent.
    EXPECT_EQ(Sent({{{0, 0, 0}, {1, 1, 0}, 3}, {{1, 1.0001, 0}, {2, 1.0001, 0}, 1}}),
              (std::vector<std::string>{"X1.0000 Y1.0000 from 0.0000 0.0000", "X2.0000 from 1.0000 1.0000"}));
}

TEST(SentPosition, AnArcEndsOnItsEndPoint)
{
    ProgramTolerance tolerance;
    const uint32_t last = kBlockFlagArcSegment | kBlockFlagArcEnd;
    EXPECT_EQ(Sent({{{0, 0, 0}, {0.5, 0.0001, 0}, 3, kBlockFlagArcSegment}, {{0.5, 0.0001, 0}, {1, 0.0002, 0}, 3, last}}),
              (std::vector<std::string>{"X0.5000 from 0.0000 0.0000", "X1.0000 Y0.0002 from 0.5000 0.0000"}));
    // Nothing left to change: the last segment disappears all the same.
    EXPECT_EQ(Sent({{{0, 0, 0}, {1, 0, 0}, 3}, {{1, 0, 0}, {1, 0, 0}, 3, last}}),
              (std::vector<std::string>{"X1.0000 from 0.0000 0.0000", "-"}));
}

TEST(SentPosition, ForgottenWhereTheMachineMayHaveMovedOtherwise)
{
    ProgramTolerance tolerance;
    // After a callback block the second move's start counts as sent: its small Y is left out.
    EXPECT_EQ(Sent({{{0, 0, 0}, {1, 0.0002, 0}, 3}, {{1, 0.0002, 0}, {2, 0.0004, 0}, 3}}, 1),
              (std::vector<std::string>{"X1.0000 from 0.0000 0.0000", "X2.0000 from 1.0000 0.0002"}));
}

}  // namespace

// The arcs' unrolled check, once every axis is known, leaves the move, its start and the sent position exactly as
// the general one does: changes above, at and below the tolerance, on named and unnamed axes, down to no axis left.
TEST(SentPosition, KnownSentCheckAgreesWithTheGeneralOne)
{
    const double tolerance = 0.0001;
    const double sentValues[kMaxAxes] = {1.0, 2.0, -0.5, 30.0};
    const double changes[] = {0.0, 0.00005, -0.00009999, 0.0001, -0.0001, 0.00011, 0.25, -3.0};
    for (unsigned mask = 0; mask < 16; ++mask) {
        for (double a : changes) {
            for (double b : changes) {
                SentPosition general;
                for (int i = 0; i < kMaxAxes; ++i) general.values[static_cast<size_t>(i)] = sentValues[i];
                general.known = 0xF;
                SentPosition known = general;
                AxisVector target{};
                for (int i = 0; i < kMaxAxes; ++i) target.values[i] = sentValues[i] + (i % 2 ? b : a) * (i + 1);
                target.mask = static_cast<uint8_t>(0x20u | mask);
                AxisVector target2 = target;
                double start[kMaxAxes] = {7, 7, 7, 7};
                double start2[kMaxAxes] = {7, 7, 7, 7};
                const bool left = CheckAgainstSent(general, target, start, false, tolerance);
                EXPECT_EQ(CheckAgainstKnownSent(known, target2, start2, tolerance), left);
                EXPECT_EQ(target2.mask, target.mask);
                for (int i = 0; i < kMaxAxes; ++i) {
                    EXPECT_EQ(target2.values[i], target.values[i]) << "mask " << mask << " axis " << i;
                    EXPECT_EQ(start2[i], start[i]);
                    EXPECT_EQ(known.values[static_cast<size_t>(i)], general.values[static_cast<size_t>(i)]);
                }
            }
        }
    }
}
