/*
 * Builds command blocks by hand, runs them one at a time through CompPipelineStep, and reads the
 * results from engine.compOutput as moves or as text. The motion builders share the position x, y:
 * each takes it as the start of its block and then moves it on, so calls must come in program
 * order. Output stays queued until the destructor frees it, so Moves and Trace can be called
 * repeatedly and return the whole path so far.
 */
#include "CompTestRig.h"

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "core/base/BlockPool.h"
#include "core/engine/CutterCompensation.h"

namespace {

// Without this a value such as -0.00001 would print as "-0.0000" and fail a text comparison with
// "0.0000".
double Clean(double v) { return std::fabs(v) < 5e-5 ? 0.0 : v; }

Vec2 PlaneOf(const double* v) { return {v[0], v[1]}; }

AxisVector Target(double x, double y)
{
    AxisVector target{};
    const double values[kMaxAxes] = {x, y, 0, 0};
    SetAxisVector(&target, values, 0x3, CoordMachine);
    return target;
}

}  // namespace

std::string CompPoint(Vec2 p)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4f,%.4f", Clean(p.x), Clean(p.y));
    return text;
}

CompRig::CompRig()
{
    // The state points at this rig's own vector, so a test may still change a register after
    // construction.
    state.offsetRegisters = &registers;
    engine.interpreter = &state;
    freeAtStart = GetFreeBlockCount();
}

CompRig::~CompRig()
{
    // The queues must be emptied before the count is compared, since blocks still held in them
    // would look lost.
    CompReset(state);
    FreeBlockList(&engine.compOutput);
    FreeBlockList(&engine.compHolding);
    EXPECT_EQ(GetFreeBlockCount(), freeAtStart) << "blocks lost";
}

void CompRig::Feed(CommandBlock* block)
{
    // A failed ASSERT leaves only this function, so a null block never reaches the step but the
    // calling test runs on.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(CompPipelineStep(&engine, block), 0);
}

void CompRig::At(double px, double py)
{
    x = px;
    y = py;
}

void CompRig::Start(int side, int d) { Feed(NewCompBlock(side == 1 ? BlockCompLeft : BlockCompRight, nullptr, d, 0, 0)); }

void CompRig::StartWithVector(int side, int d, double vx, double vy)
{
    AxisVector vector{};
    const double values[kMaxAxes] = {vx, vy, 0, 0};
    SetAxisVector(&vector, values, 0x3, CoordIncremental);
    Feed(NewCompBlock(side == 1 ? BlockCompLeft : BlockCompRight, &vector, d, 1, 0));
}

CommandBlock* CompRig::Line(double px, double py)
{
    const AxisVector target = Target(px, py);
    const double start[kMaxAxes] = {x, y, 0, 0};
    CommandBlock* block = NewFeedMoveBlock(&target, 10, start);
    // The start was copied above, before x and y move on; in the other order the block would start
    // at its own end.
    x = px;
    y = py;
    Feed(block);
    return block;
}

CommandBlock* CompRig::Rapid(double px, double py)
{
    const AxisVector target = Target(px, py);
    const double start[kMaxAxes] = {x, y, 0, 0};
    CommandBlock* block = NewRapidMoveBlock(&target, start);
    x = px;
    y = py;
    Feed(block);
    return block;
}

CommandBlock* CompRig::Arc(int kind, double px, double py, double cx, double cy)
{
    const AxisVector target = Target(px, py);
    AxisVector centre{};
    // The caller gives an absolute centre and the block takes an offset from the start: from
    // (1,0), centre (2,1) becomes (1,1).
    const double values[kMaxAxes] = {cx - x, cy - y, 0, 0};
    SetAxisVector(&centre, values, 0x3, CoordIncremental);
    const double start[kMaxAxes] = {x, y, 0, 0};
    CommandBlock* block = NewArcBlock(kind, &target, &centre, 0, 1, 10, start, 0);
    x = px;
    y = py;
    Feed(block);
    return block;
}

void CompRig::ChangeD(int d) { Feed(NewModeBlock(d)); }

void CompRig::Cancel()
{
    const double start[kMaxAxes] = {x, y, 0, 0};
    Feed(NewCompLeadBlock(1, 0, nullptr, start));
}

void CompRig::CancelToward(double px, double py, unsigned mask)
{
    AxisVector point = Target(px, py);
    // The mask decides which axes count as given: 0x1 names X alone, although both values are
    // filled in.
    point.mask = static_cast<uint8_t>(mask);
    const double start[kMaxAxes] = {x, y, 0, 0};
    Feed(NewCompLeadBlock(1, 0, &point, start));
}

void CompRig::CornerArc(double vx, double vy)
{
    AxisVector vector{};
    const double values[kMaxAxes] = {vx, vy, 0, 0};
    SetAxisVector(&vector, values, 0x3, CoordIncremental);
    Feed(NewCompMoveBlock(&vector, 1, 10, 0));
}

void CompRig::Suspend() { Feed(AllocBlock(BlockCompFlush)); }
void CompRig::Resume(int mode) { Feed(NewCompModeBlock(mode)); }
void CompRig::EndOfText() { Feed(AllocBlock(BlockEndOfText)); }
void CompRig::Output(int n) { Feed(NewOutputBlock(BlockOutputOn, n)); }

std::vector<CompMove> CompRig::Moves() const
{
    std::vector<CompMove> moves;
    for (BlockLink* link = engine.compOutput.head; link; link = link->next) {
        CommandBlock* b = AsBlock(link);
        // This range test and the name table in Trace rely on feed, rapid, cw and ccw being
        // consecutive kinds in that order.
        if (b->kind < BlockFeedMove || b->kind > BlockArcCcw) continue;
        CompMove m{b->kind, PlaneOf(GetBlockStartPoint(b)), PlaneOf(GetBlockEndPoint(b)->values), {0, 0}, b};
        if (b->kind == BlockArcCw || b->kind == BlockArcCcw) {
            m.centre = PlaneOf(b->arc.centre.values);
            // An offset centre is made absolute again: start (1,0) plus (1,1) gives (2,1).
            if ((b->arc.centre.kind & 0xF) == CoordIncremental) m.centre = {m.centre.x + m.start.x, m.centre.y + m.start.y};
        }
        moves.push_back(m);
    }
    return moves;
}

std::vector<std::string> CompRig::Trace() const
{
    std::vector<std::string> trace;
    std::vector<CompMove> moves = Moves();
    size_t next = 0;
    for (BlockLink* link = engine.compOutput.head; link; link = link->next) {
        CommandBlock* b = AsBlock(link);
        switch (b->kind) {
        case BlockFeedMove:
        case BlockRapidMove:
        case BlockArcCw:
        case BlockArcCcw: {
            // Moves walks the same queue and keeps these same four kinds, so next stays in step
            // with the link.
            const CompMove& m = moves[next++];
            static const char* names[] = {"feed", "rapid", "cw", "ccw"};
            std::string line = std::string(names[b->kind - BlockFeedMove]) + " " + CompPoint(m.start) + " > " +
                               CompPoint(m.end);
            if (b->kind >= BlockArcCw) line += " c " + CompPoint(m.centre);
            trace.push_back(line);
            break;
        }
        case BlockMessage: trace.push_back(std::string("msg ") + b->message.text); break;
        case BlockError: trace.push_back("error " + std::to_string(b->error.code) + " " + b->error.text); break;
        default: trace.push_back("kind " + std::to_string(b->kind)); break;
        }
    }
    return trace;
}
