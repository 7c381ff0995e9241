/*
 * Moves the programmed path sideways by the tool offset and repairs the corners this opens or
 * closes. CompPipelineStep takes blocks one at a time; while compensation is active,
 * CompProcessBlock runs a short-lived Compensator over the CompState that persists between calls.
 * A motion becomes a segment whose end stays open until the next segment in the plane is known;
 * then the corner between them is resolved, the finished segment is checked for overcut and it
 * moves on to the output. Other blocks wait in the holding list so that they keep their place
 * among the motions. The running tool position in CompState links the steps, so segments must be
 * ended in path order.
 */
#include "core/engine/CutterCompensation.h"

#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/context/MachineContext.h"
#include "core/engine/ArcExpansion.h"
#include "core/engine/CompGeometry.h"
#include "core/engine/EngineRecord.h"
#include "core/language/InterpreterState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kThroughPointLow = 0.0873;    // 5 degrees
constexpr double kThroughPointHigh = 6.1959;   // 355 degrees
// Turns within this distance of pi, roughly 179 to 181 degrees, count as the path doubling back on
// itself.
constexpr double kReversal = 0.01745;          // 1 degree
constexpr int32_t kWarning = kMessageStopOnWarning | kMessageWait;

constexpr const char* kEndWarning = "Warning! Cutter Comp should be cancelled before Program End";
constexpr const char* kErrorWarning = "Warning!  Error occured with motion in Cutter Comp Buffer";

// The range test relies on the motion kinds being consecutive enumerators, from feed move to
// counter-clockwise arc.
bool IsMotion(int kind) { return kind >= BlockFeedMove && kind <= BlockArcCcw; }
bool IsArc(int kind) { return kind == BlockArcCw || kind == BlockArcCcw; }

Vec2 Add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 Sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 Scale(Vec2 a, double s) { return {a.x * s, a.y * s}; }
Vec2 Unit(Vec2 a, Vec2 fallback)
{
    // The fallback is stored first, so it is the result whenever Vec2Normalize writes nothing, as
    // for a vector without a direction.
    Vec2 out = fallback;
    Vec2Normalize(&a, &out);
    return out;
}
double Distance(Vec2 a, Vec2 b) { return Vec2Distance(&a, &b); }
double AngleFromTo(Vec2 a, Vec2 b)
{
    // A negative result is folded to 0, so callers can compare against 0, pi and 2 pi without a
    // case for failure.
    const double angle = Vec2AngleBetween(&a, &b);
    return angle < 0 ? 0 : angle;
}

// While cancelling, the mode no longer tells the side, so it comes from the mode of the last
// segment built.
bool IsRightSide(const CompState& s)
{
    return s.mode == kCompRight || (s.mode == kCompCancelling && s.previousMode == kCompRight);
}

// The working part of one CompProcessBlock call.
class Compensator {
public:
    Compensator(InterpreterState& state, BlockList* output, BlockList* holding)
        : is_(state), s_(state.compensation), out_(output), holding_(holding)
    {
    }

    int Process(CommandBlock* block);

private:
    // --- plane and block helpers ---
    Vec2 Plane(const double values[kMaxAxes]) const { return CompGetPlane(s_, values); }
    // One plane axis is enough: in an X/Y plane a move naming X and Z counts, a move naming Z
    // alone does not.
    bool NamesPlane(CommandBlock* block) const
    {
        const AxisVector* end = GetBlockEndPoint(block);
        return end && (end->mask & s_.planeMask);
    }
    // The programmed end in the plane; an axis the block does not name stays where the block starts.
    Vec2 ProgrammedEnd(CommandBlock* block) const
    {
        const AxisVector* end = GetBlockEndPoint(block);
        const double* start = GetBlockStartPoint(block);
        double values[kMaxAxes];
        for (int i = 0; i < kMaxAxes; ++i) values[i] = (end->mask & (1u << i)) ? end->values[i] : start[i];
        return Plane(values);
    }
    // Moves compensation made itself move in the plane; blocks it merely held (moves off the plane) do not.
    bool IsAddedMove(CommandBlock* block) const { return IsMotion(block->kind) && NamesPlane(block); }
    // The programmed corner is not stored; it is recovered from the offset point. With offsetEnd
    // (10, 5) and endOffset (0, 5) the corner is (10, 0).
    static Vec2 Corner(const CompSegment& seg) { return Sub(seg.offsetEnd, seg.endOffset); }
    static Vec2 ProgrammedStart(const CompSegment& seg) { return Sub(seg.offsetStart, seg.startOffset); }

    // --- segment ring and lists ---
    CompSegment* TakeSegment();
    void ReleaseSegment(CompSegment* seg);
    void FreeSegment(CompSegment* seg);
    void HeldAppend(CompSegment* seg);
    CompSegment* HeldPopFront();
    void HeldRemoveTail();
    void FreeAddedMoves(CompSegment* seg, bool beforeMotion);

    // --- building and ending segments ---
    int BuildSegment(CommandBlock* block, CompSegment** out);
    void EndSegmentAt(CompSegment* seg, Vec2 point);
    void EndAtOffsetEnd(CompSegment* seg) { EndSegmentAt(seg, seg->offsetEnd); }
    int EndArcOrLineAt(CompSegment* seg, Vec2 point);
    int AddMove(CompSegment* seg, Vec2 point, bool after);

    // --- corners ---
    int ResolveCorner(CompSegment* p, CompSegment* c);
    int CornerIntersect(CompSegment* p, CompSegment* c);
    int CornerExtend(CompSegment* p, CompSegment* c);
    int CornerChamfer(CompSegment* p, CompSegment* c);
    int CornerReverse(CompSegment* p, CompSegment* c);
    int CornerThroughPoint(CompSegment* p, CompSegment* c);
    int CrossAt(CompSegment* p, CompSegment* c, Vec2 m, Vec2 n);

    // --- the other kinds ---
    int DepartSegment(CommandBlock* block, CompSegment** out);
    int Cancel(CommandBlock* block);
    int Suspend();
    int EndOfText(CommandBlock* block);
    int CornerArc(CommandBlock* block);

    // --- release ---
    int Place(CompSegment* seg, int code);
    int ReleaseLoop();
    bool CheckOvercut(CompSegment* seg) const;
    void HoldSegment(CompSegment* seg);
    void DropPrevious();
    void ReleaseAll();

    InterpreterState& is_;
    CompState& s_;
    BlockList* out_;
    BlockList* holding_;
};

// ---------------------------------------------------------------------------------------------------------
// Segment ring and lists

CompSegment* Compensator::TakeSegment()
{
    // A slot is free when its block is null. The search starts at nextSlot and wraps round, and
    // null is returned when all three slots are in use.
    for (int n = 0; n < 3; ++n) {
        const int index = (s_.nextSlot + n) % 3;
        CompSegment& seg = s_.segments[static_cast<size_t>(index)];
        if (seg.block) continue;
        seg = CompSegment{};
        s_.nextSlot = (index + 1) % 3;
        return &seg;
    }
    return nullptr;
}

// Gives the slot back without freeing blocks. The caller must already have moved both lists
// elsewhere and taken the segment off the held list, because the lists are simply reset here.
// Clearing previous and current keeps them from pointing at a slot that TakeSegment may hand out
// again.
void Compensator::ReleaseSegment(CompSegment* seg)
{
    seg->block = nullptr;
    BlockListInit(&seg->own);
    BlockListInit(&seg->preceding);
    s_.nextSlot = static_cast<int32_t>(seg - s_.segments.data());
    if (s_.previous == seg) s_.previous = nullptr;
    if (s_.current == seg) s_.current = nullptr;
}

// Also frees the segment's own motion block, since that block is a member of the own list.
void Compensator::FreeSegment(CompSegment* seg)
{
    FreeBlockList(&seg->own);
    FreeBlockList(&seg->preceding);
    ReleaseSegment(seg);
}

// Held segments form a queue in path order: the front is the next to be released, the tail is the
// one DropPrevious can go back to.
void Compensator::HeldAppend(CompSegment* seg)
{
    seg->next = nullptr;
    seg->previous = s_.heldTail;
    if (s_.heldTail)
        s_.heldTail->next = seg;
    else
        s_.heldHead = seg;
    s_.heldTail = seg;
    ++s_.heldCount;
}

CompSegment* Compensator::HeldPopFront()
{
    CompSegment* seg = s_.heldHead;
    if (!seg) return nullptr;
    s_.heldHead = seg->next;
    if (s_.heldHead)
        s_.heldHead->previous = nullptr;
    else
        s_.heldTail = nullptr;
    seg->next = seg->previous = nullptr;
    --s_.heldCount;
    return seg;
}

void Compensator::HeldRemoveTail()
{
    CompSegment* seg = s_.heldTail;
    if (!seg) return;
    s_.heldTail = seg->previous;
    if (s_.heldTail)
        s_.heldTail->next = nullptr;
    else
        s_.heldHead = nullptr;
    seg->next = seg->previous = nullptr;
    --s_.heldCount;
}

// Frees the moves compensation added before (or after) the segment's own motion block.
void Compensator::FreeAddedMoves(CompSegment* seg, bool beforeMotion)
{
    bool past = false;
    BlockLink* link = seg->own.head;
    while (link) {
        CommandBlock* block = AsBlock(link);
        // The next link is read first because the block, and the link within it, may be freed
        // below.
        BlockLink* next = link->next;
        if (block == seg->block) {
            if (beforeMotion) return;
            past = true;
        } else if ((beforeMotion || past) && IsAddedMove(block)) {
            BlockListRemove(&seg->own, block);
            FreeBlock(block);
        }
        link = next;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Building and ending segments

int Compensator::BuildSegment(CommandBlock* block, CompSegment** out)
{
    CompSegment* seg = TakeSegment();
    // The out pointer stays null here, so Process puts the block in the holding list. Failures
    // further down leave it set, and Place then frees the segment together with the block.
    if (!seg) return ErrBlockOutOfMemory;
    *out = seg;
    seg->block = block;
    BlockListAppend(&seg->own, block);
    if (!NamesPlane(block)) {
        seg->flags |= kSegOffPlane;
        return 0;
    }
    const double tol = GetTolerance();
    // The start offset is the one the preceding segment ended with, or 0 when there was none. With
    // an offset of 5, the first segment after a start goes from 0 to 5 and the next one starts at
    // 5. A zero start offset is how ResolveCorner recognises the approach.
    const bool wasOn = s_.previousMode >= kCompLeft && s_.previousMode <= kCompCancelling;
    seg->startOffsetValue = wasOn ? s_.lastOffset : 0.0;
    if (std::fabs(seg->startOffsetValue) <= tol) seg->flags |= kSegZeroStartOffset;

    const double* start = GetBlockStartPoint(block);
    double entry[kMaxAxes] = {}, exit[kMaxAxes] = {};
    GetBlockStartTangent(block, entry, s_.firstAxis, s_.secondAxis);
    GetBlockEndTangent(block, exit, s_.firstAxis, s_.secondAxis);

    double startOffset[kMaxAxes] = {};
    std::copy(entry, entry + kMaxAxes, startOffset);
    CompOffsetVector(s_, startOffset, seg->startOffsetValue);
    seg->startOffset = Plane(startOffset);
    seg->offsetStart = Add(Plane(start), seg->startOffset);

    // The first segment seeds the running position with the tool's real, not yet offset, place;
    // from then on EndSegmentAt and AddMove advance it.
    if (!s_.positionValid) {
        std::copy(start, start + kMaxAxes, s_.position);
        s_.positionValid = 1;
    }
    seg->programmedEntry = Unit(Plane(entry), Plane(entry));
    seg->programmedExit = Unit(Plane(exit), Plane(exit));

    if (s_.startVectorGiven) {
        s_.startVectorGiven = 0;   // the start block's vector is used this once
    } else {
        // Without a given vector the end offset stands square to the direction in which the
        // segment leaves.
        s_.offsetDirection[s_.firstAxis] = seg->programmedExit.x;
        s_.offsetDirection[s_.secondAxis] = seg->programmedExit.y;
    }
    double endOffset[kMaxAxes];
    std::copy(s_.offsetDirection, s_.offsetDirection + kMaxAxes, endOffset);
    CompOffsetByD(is_, endOffset);
    seg->endOffset = Plane(endOffset);
    const Vec2 end = ProgrammedEnd(block);
    seg->offsetEnd = Add(end, seg->endOffset);

    // A new D number takes effect at the end of the next segment built. A line whose start offset
    // is 5 and end offset is 6 therefore drifts outwards by 1 along its length.
    seg->endOffsetValue = InterpOffsetValue(is_, s_.dNumber);
    if (std::fabs(seg->endOffsetValue) <= tol) seg->flags |= kSegZeroEndOffset;
    s_.lastOffset = seg->endOffsetValue;
    seg->previousMode = s_.previousMode;
    seg->mode = s_.mode;
    // Updated only after both offset vectors are computed: while cancelling, IsRightSide still
    // needs the old value to find the side.
    s_.previousMode = s_.mode;

    if (IsArc(block->kind)) {
        // A changing offset would turn the arc into a spiral, which an arc block cannot describe.
        // This also refuses an arc as the first move after a start, where the offsets are 0 and
        // the full value.
        if (std::fabs(seg->startOffsetValue - seg->endOffsetValue) > tol) return ErrCompStartOnArc;
        const ArcData& arc = block->arc;
        seg->centre = Plane(arc.centre.values);
        // An incremental centre is relative to the arc's start, so it is made absolute before
        // distances are taken from it.
        if ((arc.centre.kind & 0xF) == CoordIncremental) seg->centre = Add(seg->centre, Plane(arc.start));
        seg->radius = Distance(end, seg->centre);
        // With radius 10 and an offset of 3 inwards this gives 7, which differs from 10 by the
        // offset, so the arc is kept. With radius 2 the offset end lands beyond the centre at
        // distance 1; that differs by 1 instead of 3, and the arc is degenerate.
        seg->offsetRadius = Distance(seg->offsetEnd, seg->centre);
        // An offset towards the centre larger than the radius passes through the centre: no such arc.
        if (seg->offsetRadius <= tol ||
            std::fabs(std::fabs(seg->offsetRadius - seg->radius) - std::fabs(seg->endOffsetValue)) > tol) {
            // Place frees such a segment without an error, and the next segment then meets the one
            // before it. DepartSegment clears the flag, because a departing arc runs on its
            // programmed circle.
            seg->degenerate = 1;
        } else {
            seg->entry = seg->programmedEntry;
            seg->exit = seg->programmedExit;
        }
    } else {
        seg->line = 1;
        // The direction of the offset line, not of the programmed one: the two differ when the
        // start and end offsets differ. The programmed direction stands in when the offset line
        // has no length.
        seg->entry = seg->exit = Unit(Sub(seg->offsetEnd, seg->offsetStart), seg->programmedExit);
    }
    // A negative offset puts the tool on the other side, so left compensation with a negative D
    // value behaves as right.
    seg->left = (s_.mode == kCompLeft) != (seg->endOffsetValue < 0);
    return 0;
}

// Writes the result into the motion block itself: it now starts at the running position and ends
// at the point. Since the position moves on here, moves that come before the motion must be added
// before this call and moves that follow it after.
void Compensator::EndSegmentAt(CompSegment* seg, Vec2 point)
{
    CommandBlock* block = seg->block;
    s_.feedFlag = block->kind != BlockRapidMove;
    s_.feed = GetBlockFeed(block);
    double* start = GetBlockStartPoint(block);
    AxisVector* end = GetBlockEndPoint(block);
    CompSetPlane(s_, Plane(s_.position), start);
    CompSetPlane(s_, point, end->values);
    // The block may have named one plane axis alone, but the offset point generally differs in
    // both.
    end->mask |= s_.planeMask;
    // Axes outside the plane advance too, so that moves added later start at the right depth.
    for (int i = 0; i < kMaxAxes; ++i)
        if (end->mask & (1u << i)) s_.position[i] = end->values[i];
    seg->resolved = 1;
    if (IsArc(block->kind)) {
        ArcData& arc = block->arc;
        // The centre is rewritten in machine coordinates because the start has changed and an
        // incremental centre would move with it. The angles depend on start, end and centre, so
        // they are recomputed last.
        CompSetPlane(s_, seg->centre, arc.centre.values);
        arc.centre.kind = (arc.centre.kind & ~0xF) | CoordMachine;
        arc.centre.mask |= s_.planeMask;
        RecomputeArcAngles(block, s_.arcSettings);
    }
}

// Ends a segment at a point off its offset path. An arc cannot end there on its own circle: it ends at its
// offset end and a straight move takes the tool on to the point.
int Compensator::EndArcOrLineAt(CompSegment* seg, Vec2 point)
{
    if (seg->line) {
        EndSegmentAt(seg, point);
        return 0;
    }
    EndAtOffsetEnd(seg);
    return AddMove(seg, point, true);
}

// Adds a straight move from the running position to the point, after everything in the segment or
// directly before its motion. Rapid or feed, and the feed value, come from the segment last ended
// or reopened, so a move placed before C still runs at P's feed.
int Compensator::AddMove(CompSegment* seg, Vec2 point, bool after)
{
    Vec2 delta = Sub(point, Plane(s_.position));
    if (Vec2IsZero(&delta)) return 0;
    if (!after && seg->line) {
        // Opposite unit vectors add up to zero: with a line leaving along (1, 0) and a move along
        // (-1, 0) the sum is (0, 0). The position then stays where it is, and the line itself
        // starts from there.
        Vec2 sum = Add(Unit(delta, delta), seg->exit);
        if (Vec2ManhattanLength(&sum) <= GetTolerance()) return 0;   // it would run back along the line
    }
    AxisVector target{};
    double values[kMaxAxes];
    std::copy(s_.position, s_.position + kMaxAxes, values);
    CompSetPlane(s_, point, values);
    SetAxisVector(&target, values, s_.planeMask, CoordMachine);
    CommandBlock* move = s_.feedFlag ? NewFeedMoveBlock(&target, s_.feed, s_.position)
                                     : NewRapidMoveBlock(&target, s_.position);
    if (!move) return ErrBlockOutOfMemory;
    move->sourceLine = seg->block ? seg->block->sourceLine : 0;   // a move of the segment's own line
    CompSetPlane(s_, point, s_.position);
    if (after)
        BlockListAppend(&seg->own, move);
    else
        BlockListInsertBefore(&seg->own, seg->block, move);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Corners

int Compensator::ResolveCorner(CompSegment* p, CompSegment* c)
{
    // DepartSegment switches the mode off after ending both segments itself, so there is no corner
    // left to resolve.
    if (s_.mode == kCompOff) return 0;
    // Neither side of the corner is offset, so the programmed corner stands. Closing the segment
    // exempts it from the overcut check and makes HoldSegment release it at once.
    if ((p->flags & kSegZeroEndOffset) && (c->flags & kSegZeroStartOffset)) {
        EndAtOffsetEnd(p);
        p->closed = 1;
        return 0;
    }
    // The approach ends square to the start of C. With an offset of 5 to the left and C leaving
    // (10, 0) along +X, it ends at (10, 5).
    if (p->flags & kSegZeroStartOffset) {   // the approach after a start
        EndSegmentAt(p, c->offsetStart);
        p->closed = 1;
        return 0;
    }
    s_.cornerAngle = AngleFromTo(p->exit, c->entry);
    // Measured as seen from the tool's side, so that for left and right alike a turn below pi is
    // an inside corner and one above pi an outside corner. The test for 0 keeps a straight
    // continuation on the right at 0; as 2 pi it would be treated as an outside corner by
    // CornerExtend.
    s_.turn = (c->left || WithinTolerance(s_.cornerAngle, 0)) ? s_.cornerAngle : (2 * std::numbers::pi) - s_.cornerAngle;
    const double turn = s_.turn;
    if ((c->flags & kSegAfterDropped) && (turn < kThroughPointLow || turn > kThroughPointHigh))
        return CornerThroughPoint(p, c);
    // Tested before the ranges below, which would otherwise claim the near-reversals on both sides
    // of pi, where the offset paths are almost parallel.
    if (std::fabs(turn - std::numbers::pi) < kReversal) return CornerReverse(p, c);
    if (turn >= 0 && turn < std::numbers::pi) return CornerIntersect(p, c);
    // Between 180 and 270 degrees the outside corner is sharp and the offset paths would meet far
    // out, so it is cut across. From 270 degrees on, the meeting point is near enough to travel
    // to.
    if (turn > std::numbers::pi && turn <= 1.5 * std::numbers::pi) return CornerChamfer(p, c);
    return CornerExtend(p, c);
}

int Compensator::CornerIntersect(CompSegment* p, CompSegment* c)
{
    Vec2 a{}, b{};
    if (p->line && c->line) {
        if (LineIntersection(p->offsetStart, p->offsetEnd, c->offsetStart, s_.cornerAngle, c->entry, &a) != 0)
            EndSegmentAt(p, a);
        else
            EndAtOffsetEnd(p);   // parallel and apart
        return 0;
    }
    // The second point counts when the result is 1. Of two crossings, the one nearer to P's offset
    // end belongs to this corner; the other lies across the circle.
    const auto nearer = [&](int result) { return result == 1 && Distance(b, p->offsetEnd) < Distance(a, p->offsetEnd) ? b : a; };
    if (!p->line && !c->line) {
        const int result = CircleCircleIntersection(p->centre, p->offsetRadius, p->offsetEnd, c->centre,
                                                    c->offsetRadius, &a, &b);
        if (result == 0) return ErrNoIntersection2;
        EndSegmentAt(p, nearer(result));
        return 0;
    }
    CompSegment* line = p->line ? p : c;
    CompSegment* arc = p->line ? c : p;
    const int result = LineCircleIntersection(line->offsetStart, line->offsetEnd, line->entry, arc->centre,
                                              arc->offsetRadius, &a, &b);
    // The arc is flagged, not freed: CheckOvercut reports it once it is the previous segment and
    // ReleaseLoop then decides what becomes of it. P still ends at the foot point so that the path
    // stays connected.
    if (result == 0) arc->degenerate = 1;   // a is the foot of the centre on the line
    EndSegmentAt(p, nearer(result));
    return 0;
}

int Compensator::CornerExtend(CompSegment* p, CompSegment* c)
{
    if (p->line && c->line) return CornerIntersect(p, c);
    Vec2 x;
    // The arcs cannot be lengthened, so their tangents are followed instead: straight out to the
    // point where the tangents meet, then straight to the start of C.
    if (int code = TangentLinesIntersection(p->offsetEnd, p->exit, c->offsetStart, c->entry, &x)) return code;
    if (p->line) {
        EndSegmentAt(p, x);
        return AddMove(p, c->offsetStart, true);
    }
    EndAtOffsetEnd(p);
    if (int code = AddMove(p, x, true)) return code;
    return AddMove(c, c->offsetStart, false);
}

// The cut across a corner: along the line through m with direction n, from P's offset path to C's.
int Compensator::CrossAt(CompSegment* p, CompSegment* c, Vec2 m, Vec2 n)
{
    Vec2 x1, x2;
    if (int code = TangentLinesIntersection(p->offsetEnd, p->exit, m, n, &x1)) return code;
    if (int code = TangentLinesIntersection(c->offsetStart, c->entry, m, n, &x2)) return code;
    if (int code = EndArcOrLineAt(p, x1)) return code;
    if (int code = AddMove(c, x2, false)) return code;
    // A line can start at x2, since EndSegmentAt gives it the running position as its start. An
    // arc has to start on its own circle, so one more move leads there.
    return c->line ? 0 : AddMove(c, c->offsetStart, false);
}

int Compensator::CornerChamfer(CompSegment* p, CompSegment* c)
{
    // At exactly 270 degrees two lines are simply extended to a square corner.
    if (p->line && c->line && WithinTolerance(s_.turn, 1.5 * std::numbers::pi)) return CornerIntersect(p, c);
    // Perpendicular to the corner's bisector at the offset from the programmed corner. The offset's size, so
    // that a negative D register value does not put the cut inside the corner.
    const double e = std::max(std::fabs(p->endOffsetValue), std::fabs(c->startOffsetValue));
    // Worked case: corner (0, 0), offset 5 to the left, P along +X, C turning 120 degrees to the
    // right. The offsets (0, 5) and (4.33, -2.5) give v = (4.33, 2.5). The cut then runs from
    // (2.89, 5) to (5.77, 0), instead of the paths meeting at x = 8.66.
    const Vec2 v = Scale(Unit(Add(p->endOffset, c->startOffset), Unit(p->endOffset, {0, 0})), e);
    const Vec2 m = Add(Corner(*p), v);
    const Vec2 n = Unit({v.y, -v.x}, {0, 0});
    return CrossAt(p, c, m, n);
}

int Compensator::CornerReverse(CompSegment* p, CompSegment* c)
{
    // The tool passes the programmed corner by the offset and crosses over to the way back.
    const Vec2 u = Unit(Sub(p->programmedExit, c->programmedEntry), p->programmedExit);
    const Vec2 n{-u.y, u.x};
    // With P arriving at (10, 0) along +X, C going straight back and an offset of 5, m is (15, 0).
    // The tool runs on to (15, 5), crosses to (15, -5) and returns along C's side.
    const Vec2 m = Add(Corner(*p), Scale(u, std::fabs(p->endOffsetValue)));
    return CrossAt(p, c, m, n);
}

// After a dropped segment, a corner that hardly turns: the two offset paths are joined by a straight move from
// P's offset end, where the intersection of two nearly parallel lines would lie far off. (Passing through the
// programmed corner itself would put the tool's centre on the contour and cut the offset into the part.)
int Compensator::CornerThroughPoint(CompSegment* p, CompSegment* c)
{
    EndAtOffsetEnd(p);
    return AddMove(p, c->offsetStart, true);
}

// ---------------------------------------------------------------------------------------------------------
// The other kinds

int Compensator::DepartSegment(CommandBlock* block, CompSegment** out)
{
    // A segment left open would never be released once the mode is off.
    if (s_.previous && !s_.previous->resolved) {
        EndAtOffsetEnd(s_.previous);
        s_.previous->closed = 1;
    }
    // The departure ends on the programmed point without offset, so the offset is taken off along
    // this one move.
    const Vec2 end = ProgrammedEnd(block);
    if (int code = BuildSegment(block, out)) return code;
    CompSegment* seg = *out;
    if (!seg->line && !(seg->flags & kSegOffPlane)) {
        // An arc leaves the offset path by a straight move back onto its programmed start, then runs whole.
        if (int code = AddMove(seg, ProgrammedStart(*seg), false)) return code;
    }
    EndSegmentAt(seg, end);
    seg->degenerate = 0;
    seg->closed = 1;
    // Must be set before Place runs, which would otherwise try to resolve a corner with the
    // departing segment. The blocks that follow bypass compensation.
    s_.mode = kCompOff;
    return 0;
}

int Compensator::Cancel(CommandBlock* block)
{
    const CompLeadData& lead = block->compLead;
    int code = 0;
    if (lead.a && lead.hasVector && (lead.vector.mask & s_.planeMask)) {
        // Resolve the last corner as if the path went on towards the vector's point, then forget that move.
        double values[kMaxAxes];
        std::copy(lead.position, lead.position + kMaxAxes, values);
        for (int axis : {s_.firstAxis, s_.secondAxis})   // an axis the vector does not name stays put
            if (lead.vector.mask & (1u << axis)) values[axis] = lead.vector.values[axis];
        AxisVector target{};
        SetAxisVector(&target, values, s_.planeMask, CoordMachine);
        CommandBlock* rapid = NewRapidMoveBlock(&target, lead.position);
        if (!rapid) return ErrBlockOutOfMemory;
        rapid->sourceLine = block->sourceLine;
        // The mode must still be left or right here. Once it is cancelling, Process would treat
        // this helper move as the departure itself.
        code = Process(rapid);
        for (CompSegment& seg : s_.segments) {
            if (seg.block != rapid) continue;
            // Blocks held since the last motion stay held; the departure starts where the last kept move ends.
            for (BlockLink* link = seg.own.head; link && link != rapid; link = link->next)
                if (IsMotion(AsBlock(link)->kind)) {
                    const double* from = GetBlockStartPoint(AsBlock(link));
                    std::copy(from, from + kMaxAxes, s_.position);
                    break;
                }
            // The two appends put the blocks that were waiting before the helper move back into
            // the holding list in front of anything held since.
            BlockListAppendList(&seg.preceding, holding_);
            BlockListAppendList(holding_, &seg.preceding);
            FreeSegment(&seg);
        }
    } else if (s_.previous && s_.previous->block) {
        // Without a usable vector the last segment runs to its full offset end, square to its
        // programmed end.
        EndAtOffsetEnd(s_.previous);
    }
    s_.mode = kCompCancelling;
    return code;
}

int Compensator::Suspend()
{
    CommandBlock* pending = s_.pendingBlock;
    s_.pendingBlock = nullptr;
    int code = 0;
    if (CompSegment* p = s_.previous) {
        // The offset is left at the programmed end of the last move.
        code = EndArcOrLineAt(p, Corner(*p));
        // What was held goes after the last motion and the pending block goes in front of
        // everything in that segment. Closing the segment then makes HoldSegment release all that
        // is waiting.
        BlockListAppendList(&p->own, holding_);
        if (pending) BlockListPushFront(&p->own, pending);
        p->closed = 1;
    } else {
        if (pending) BlockListAppend(holding_, pending);
        // With no segment to carry the blocks, Process empties the holding list on this flag
        // before it stores the current block.
        s_.flush = 1;
    }
    s_.mode = kCompSuspended;
    return code;
}

int Compensator::EndOfText(CommandBlock* block)
{
    CommandBlock* message = NewMessageBlock(kWarning, block->kind == BlockEndOfText ? kEndWarning : kErrorWarning, 1);
    if (!message) return ErrBlockOutOfMemory;
    if (CompSegment* p = s_.previous) {
        EndAtOffsetEnd(p);
        p->closed = 1;
        // The message goes before the last compensated motion, so that it comes up before that
        // move is made.
        BlockListInsertBefore(&p->own, p->block, message);
    } else {
        // Released with everything held, after it, when the end block has been held too.
        BlockListAppend(holding_, message);
    }
    return 0;
}

// Rounds the corner with an arc about the programmed corner point, from P's offset end to the
// offset of the direction given in the block. P is closed, so no intersection is computed, and the
// next segment starts from the arc's end.
int Compensator::CornerArc(CommandBlock* block)
{
    CompSegment* p = s_.previous;
    if (!p) {
        s_.flush = 1;
        return 0;
    }
    p->closed = 1;
    EndAtOffsetEnd(p);
    if (p->flags & kSegZeroEndOffset) return 0;
    const Vec2 k = Corner(*p);
    double vector[kMaxAxes];
    std::copy(block->compMove.target.values, block->compMove.target.values + kMaxAxes, vector);
    CompOffsetVector(s_, vector, p->endOffsetValue);
    const Vec2 radial = Plane(vector);
    const double angle = AngleFromTo(p->endOffset, radial);
    // Both offsets point the same way, so the tool is already in place. An arc here would have no
    // length or be a full circle.
    if (WithinTolerance(angle, 0) || WithinTolerance(angle, (2 * std::numbers::pi))) return 0;

    double values[kMaxAxes];
    std::copy(s_.position, s_.position + kMaxAxes, values);
    CompSetPlane(s_, Add(k, radial), values);
    AxisVector target{}, centre{};
    SetAxisVector(&target, values, s_.planeMask, CoordMachine);
    double centreValues[kMaxAxes] = {};
    CompSetPlane(s_, k, centreValues);
    SetAxisVector(&centre, centreValues, s_.planeMask, CoordMachine);
    // The arc bulges away from the contour. With left compensation of 5 at corner (10, 0),
    // arriving along +X and leaving along -Y, it runs clockwise from (10, 5) to (15, 0).
    const int kind = IsRightSide(s_) ? BlockArcCcw : BlockArcCw;
    CommandBlock* arc = NewArcBlock(kind, &target, &centre, s_.plane, block->compMove.value, block->compMove.feed,
                                    s_.position, block->compMove.flag);
    if (!arc) return ErrBlockOutOfMemory;
    arc->sourceLine = block->sourceLine;
    RecomputeArcAngles(arc, s_.arcSettings);
    BlockListAppend(holding_, arc);
    // The arc is no segment, so the running position is moved to its end by hand.
    std::copy(values, values + kMaxAxes, s_.position);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Release

// A segment just built (or built again after a drop) joins the path: it becomes the previous segment, or the
// corner between the previous segment and it is resolved.
int Compensator::Place(CompSegment* seg, int code)
{
    if (code || seg->degenerate) {
        FreeSegment(seg);
        return code;
    }
    // Blocks that came in since the last motion now travel with this segment. This is done after
    // the checks above, so a refused segment leaves them in the holding list.
    BlockListAppendList(&seg->preceding, holding_);
    if (!s_.previous) {
        s_.previous = seg;
        return 0;
    }
    s_.current = seg;
    code = ResolveCorner(s_.previous, seg);
    if (code) FreeSegment(seg);
    return code;
}

// Works on the block after EndSegmentAt has rewritten it, comparing its real course with the
// programmed directions. Closed segments are exempt, because their ends do not come from an
// ordinary corner.
bool Compensator::CheckOvercut(CompSegment* seg) const
{
    if (seg->closed) return false;
    if (seg->degenerate) return true;
    CommandBlock* block = seg->block;
    if (seg->line) {
        const Vec2 d = Sub(Plane(GetBlockEndPoint(block)->values), Plane(GetBlockStartPoint(block)));
        if (Vec2ManhattanLength(&d) <= GetTolerance()) return true;
        // The compensated move runs 90 degrees or more against the programmed one.
        return std::fabs(AngleFromTo(seg->programmedExit, d) - std::numbers::pi) <= std::numbers::pi / 2;
    }
    double entry[kMaxAxes] = {}, exit[kMaxAxes] = {};
    GetBlockStartTangent(block, entry, s_.firstAxis, s_.secondAxis);
    GetBlockEndTangent(block, exit, s_.firstAxis, s_.secondAxis);
    const double now = AngleFromTo(Plane(entry), Plane(exit));
    const double programmed = AngleFromTo(seg->programmedEntry, seg->programmedExit);
    // An arc shortened past nothing wraps round: a programmed turn of 30 degrees that has become
    // 350 differs by 320 and is caught.
    return WithinTolerance(now, 0) || std::fabs(now - programmed) >= std::numbers::pi;
}

void Compensator::HoldSegment(CompSegment* seg)
{
    // The blocks before this segment are handed to the segment held ahead of it. For a held
    // segment the preceding list therefore contains what follows its motion, which is why it is
    // written after the own list on release.
    BlockListAppendList(s_.heldTail ? &s_.heldTail->preceding : out_, &seg->preceding);
    HeldAppend(seg);
    // One segment stays back so that DropPrevious can reopen it. A closed segment lets everything
    // go, itself included.
    while (s_.heldCount > 1 || (s_.heldCount >= 1 && seg->closed)) {
        CompSegment* first = HeldPopFront();
        BlockListAppendList(out_, &first->own);
        BlockListAppendList(out_, &first->preceding);
        ReleaseSegment(first);
    }
    if (seg->closed) BlockListAppendList(out_, holding_);
}

// The previous segment would cut into the part: it goes, and the segment held before it takes its place.
void Compensator::DropPrevious()
{
    CompSegment* dropped = s_.previous;
    CompSegment* p = s_.heldTail;
    HeldRemoveTail();
    FreeAddedMoves(p, false);   // the moves towards the dropped segment
    BlockListAppendList(&p->own, &dropped->preceding);
    while (BlockLink* link = BlockListPopFront(&dropped->own)) {
        CommandBlock* block = AsBlock(link);
        if (block == dropped->block || IsAddedMove(block))
            FreeBlock(block);
        else
            BlockListAppend(&p->preceding, block);
    }
    ReleaseSegment(dropped);
    // The reopened segment gets a new end from its corner with the segment after the dropped one.
    // Position and feed are therefore set back to its own start, as if it had just been built.
    p->resolved = 0;
    s_.previous = p;
    s_.feedFlag = p->block->kind != BlockRapidMove;
    s_.feed = GetBlockFeed(p->block);
    const double* start = GetBlockStartPoint(p->block);
    std::copy(start, start + kMaxAxes, s_.position);
}

// Sends finished segments on until the previous one is still open. An overcutting segment is
// dropped if another is held before it and the corner is resolved again; otherwise it is kept,
// with a warning in front of it.
int Compensator::ReleaseLoop()
{
    while (s_.previous && s_.previous->resolved) {
        CompSegment* prev = s_.previous;
        if (CheckOvercut(prev)) {
            if (prev->closed || s_.heldCount == 0) {
                CommandBlock* message = NewMessageBlock(kWarning, InterpErrorText(ErrOvercut).c_str(), 1);
                if (!message) return ErrBlockOutOfMemory;
                BlockListInsertBefore(&prev->own, prev->block, message);
            } else {
                DropPrevious();
                CompSegment* c = s_.current;
                if (!c) break;
                s_.current = nullptr;
                // C was resolved against the dropped segment. Its flag lets ResolveCorner join
                // almost straight paths directly, and Place makes it current again with the
                // reopened segment before it.
                c->resolved = 0;
                c->flags |= kSegAfterDropped;
                FreeAddedMoves(c, true);   // the moves from the dropped segment
                if (int code = Place(c, 0)) return code;
                // The new corner is checked as well. The only held segment has been used up by
                // then, so a second overcut ends in the warning rather than in another drop.
                continue;
            }
        }
        HoldSegment(prev);
        s_.previous = s_.current;
        s_.current = nullptr;
        if (s_.previous && s_.previous->resolved) {
            HoldSegment(s_.previous);
            s_.previous = nullptr;
        }
    }
    return 0;
}

// At the end of the text (or an error that ends the run) nothing may stay held.
void Compensator::ReleaseAll()
{
    while (CompSegment* first = HeldPopFront()) {
        BlockListAppendList(out_, &first->own);
        BlockListAppendList(out_, &first->preceding);
        ReleaseSegment(first);
    }
    BlockListAppendList(out_, holding_);
}

// The block is taken over: a motion in the plane goes into a segment, other blocks into the
// holding list.
int Compensator::Process(CommandBlock* block)
{
    CompSegment* seg = nullptr;
    int code = 0;
    switch (block->kind) {
    case BlockFeedMove:
    case BlockRapidMove:
    case BlockArcCw:
    case BlockArcCcw:
        if (s_.mode == kCompCancelling) {
            code = DepartSegment(block, &seg);
        } else if (!NamesPlane(block)) {
            // A move off the plane has no corner, so it waits between the segments around it and
            // leaves them open.
            BlockListAppend(holding_, block);
            return 0;
        } else {
            code = BuildSegment(block, &seg);
        }
        break;
    case BlockCompLead: code = Cancel(block); break;
    case BlockMode: s_.dNumber = block->mode.value; break;
    case BlockCompMove: code = CornerArc(block); break;
    case BlockCompFlush: code = Suspend(); break;
    case BlockEndOfText:
    case BlockError:
    case BlockErrorRecord: code = EndOfText(block); break;
    default: break;
    }
    if (seg) {
        code = Place(seg, code);
    } else {
        if (s_.flush) {
            s_.flush = 0;
            BlockListAppendList(s_.previous ? &s_.previous->own : out_, holding_);
        }
        BlockListAppend(holding_, block);
    }
    // Runs even after an error, so that segments already resolved still come out; the first error
    // code is the one reported.
    const int released = ReleaseLoop();
    if (!code) code = released;
    if (block->kind == BlockEndOfText || block->kind == BlockError || block->kind == BlockErrorRecord) ReleaseAll();
    return code;
}

bool CompensationActive(int mode) { return mode >= kCompLeft && mode <= kCompCancelling; }

// Kinds not listed here have no effect on the path, and CompPipelineStep merely holds them so that
// they stay in order.
bool GoesThroughCompensation(int kind)
{
    switch (kind) {
    case BlockEndOfText: case BlockFeedMove: case BlockRapidMove: case BlockArcCw: case BlockArcCcw:
    case BlockCompMove: case BlockCompLead: case BlockError: case BlockMode: case BlockErrorRecord:
    case BlockCompFlush: return true;
    default: return false;
    }
}

ArcSettings ArcSettingsOf(const MachineContext* context)
{
    ArcSettings settings;
    if (!context) return settings;
    settings.minDist = context->minDist;
    settings.maxRadiiDif = context->maxArcRadiiDif;
    settings.warningsAreErrors = (context->flags.load() & kFlagWarningsAreErrors) != 0;
    return settings;
}

}  // namespace

void CompStart(CompState& s, const CommandBlock* block)
{
    const CompData& data = block->comp;
    // The plane is fixed when compensation starts from off. Changing sides while it is active
    // keeps the plane and the last offset, so the change is made along the path.
    if (s.mode == kCompOff) {
        s.plane = data.c;
        s.firstAxis = PlaneFirstAxis(s.plane);
        s.secondAxis = PlaneSecondAxis(s.plane);
        s.planeMask = static_cast<uint8_t>(PlaneAxisMask(s.plane));
        s.lastOffset = 0;
        s.positionValid = 0;
        s.previousMode = 0;
    } else if (s.mode == kCompSuspended) {
        s.positionValid = 0;   // the path starts again where the untouched moves left the tool
    }
    s.dNumber = data.a;
    s.mode = block->kind == BlockCompLeft ? kCompLeft : kCompRight;
    s.startVectorGiven = data.b;
    if (data.b) {
        s.offsetDirection[s.firstAxis] = data.vector.values[s.firstAxis];
        s.offsetDirection[s.secondAxis] = data.vector.values[s.secondAxis];
    }
}

void CompSetMode(CompState& s, int mode)
{
    if (s.mode == kCompSuspended && mode != kCompSuspended) s.positionValid = 0;
    s.mode = mode;
    // A start vector that has not been used yet must not shape a segment built under the new mode.
    s.startVectorGiven = 0;
}

// A failure becomes an error block in the output and 0 is returned. The code itself is returned
// only when that error block cannot be created.
int CompProcessBlock(InterpreterState& state, CommandBlock* block, BlockList* output, BlockList* holding)
{
    Compensator compensator(state, output, holding);
    const int code = compensator.Process(block);
    if (!code) return 0;
    CommandBlock* error = NewErrorBlock(nullptr, code, InterpErrorText(code).c_str());
    if (!error) return code;
    BlockListAppend(output, error);
    return 0;
}

// The blocks in the segments and the pending block belong to the state, so they are freed before
// it is overwritten. The output and holding lists belong to the caller and are left alone.
void CompReset(InterpreterState& state)
{
    CompState& s = state.compensation;
    for (CompSegment& seg : s.segments) {
        FreeBlockList(&seg.own);
        FreeBlockList(&seg.preceding);
    }
    FreeBlock(s.pendingBlock);
    s = CompState{};
}

// Takes ownership in every case: the block is freed when there is no interpreter, and a pending
// block already waiting is freed and replaced. Suspend later places it in the path.
int CompSetPendingBlock(EngineRecord* engine, CommandBlock* block)
{
    if (!engine || !engine->interpreter) {
        FreeBlock(block);
        return 0;
    }
    CompState& s = engine->interpreter->compensation;
    FreeBlock(s.pendingBlock);
    s.pendingBlock = block;
    return 1;
}

int CompPipelineMode(const EngineRecord* engine)
{
    return engine && engine->interpreter ? engine->interpreter->compensation.mode : kCompOff;
}

int CompPipelineStep(EngineRecord* engine, CommandBlock* block)
{
    InterpreterState* state = engine->interpreter;
    if (!state) {
        BlockListAppend(&engine->compOutput, block);
        return 0;
    }
    CompState& s = state->compensation;
    if (block->kind == BlockCompLeft || block->kind == BlockCompRight || block->kind == BlockCompMode) {
        if (block->kind == BlockCompMode)
            CompSetMode(s, block->mode.value);
        else
            CompStart(s, block);
        // Mode blocks change the state first and then go straight to the output, so the next block
        // is already handled under the new mode.
        BlockListAppend(&engine->compOutput, block);
        return 0;
    }
    if (!CompensationActive(s.mode)) {
        BlockListAppend(&engine->compOutput, block);
        return 0;
    }
    if (!GoesThroughCompensation(block->kind)) {
        BlockListAppend(&engine->compHolding, block);
        return 0;
    }
    s.arcSettings = ArcSettingsOf(engine->context);
    return CompProcessBlock(*state, block, &engine->compOutput, &engine->compHolding);
}

// Turns the plane part of the vector by 90 degrees towards the compensated side and scales it to
// the amount. Direction (1, 0) with amount 5 gives (0, 5) on the left and (0, -5) on the right; a
// negative amount swaps them. A vector shorter than the tolerance gives a zero offset, and axes
// off the plane are untouched.
void CompOffsetVector(const CompState& state, double vector[kMaxAxes], double amount)
{
    const double x = vector[state.firstAxis], y = vector[state.secondAxis];
    const double length = std::hypot(x, y);
    Vec2 offset{0, 0};
    if (length > GetTolerance()) {
        const double k = amount / length;
        offset = IsRightSide(state) ? Vec2{y * k, -x * k} : Vec2{-y * k, x * k};
    }
    CompSetPlane(state, offset, vector);
}

void CompOffsetByD(const InterpreterState& state, double vector[kMaxAxes])
{
    CompOffsetVector(state.compensation, vector, InterpOffsetValue(state, state.compensation.dNumber));
}

Vec2 CompGetPlane(const CompState& state, const double values[kMaxAxes])
{
    return {values[state.firstAxis], values[state.secondAxis]};
}

void CompSetPlane(const CompState& state, const Vec2& point, double values[kMaxAxes])
{
    values[state.firstAxis] = point.x;
    values[state.secondAxis] = point.y;
}
