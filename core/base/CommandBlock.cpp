/*
 * Builds command blocks and answers questions about their path, feed and running time. The New
 * functions take a cleared block from the pool through AllocBlock and fill the fields of its kind;
 * fields they don't mention stay zero, and other code relies on that. They return null when the
 * pool is empty, and some also for a kind they don't accept. GetBlockEndPoint and
 * GetBlockStartPoint find the two ends of a move by its kind, the tangents and lengths are worked
 * out from those, and GetBlockMinutes divides a length by a feed. A block that is no longer needed
 * goes back through FreeBlock.
 */
#include "core/base/CommandBlock.h"

#include "core/base/BlockPool.h"
#include "core/base/GeomLib.h"

#include <cmath>
#include <cstring>

namespace {


// A null source gives the origin, so the New functions can pass optional positions straight on.
void CopyPosition(double dst[kMaxAxes], const double src[kMaxAxes])
{
    for (int i = 0; i < kMaxAxes; ++i) dst[i] = src ? src[i] : 0.0;
}

// A null source gives an absolute vector at the origin whose mask names no axis.
void CopyVector(AxisVector* dst, const AxisVector* src)
{
    if (src)
        *dst = *src;
    else
        *dst = AxisVector{};
}

void CopyText(char dst[kBlockTextSize], const char* src)
{
    // strnlen stops one short of the buffer, which leaves room for the terminator and cuts longer
    // text. The copy is skipped for a length of 0, since src may then be null.
    std::size_t n = src ? strnlen(src, kBlockTextSize - 1) : 0;
    if (n) std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// The value is written as mode.value whatever the kind and read back under the kind's own name: a
// dwell stored here is read by GetBlockMinutes as dwell.milliseconds. A one-integer kind whose
// integer moved to another place would break this.
CommandBlock* WithValue(int kind, int32_t value)
{
    CommandBlock* b = AllocBlock(kind);
    if (b) b->mode.value = value;  // every one-integer kind keeps it first
    return b;
}

bool IsArc(int kind) { return kind == BlockArcCw || kind == BlockArcCcw; }

// Absolute centre of an arc in the plane of axes a and b.
Vec2 ArcCentre(const ArcData& arc, int a, int b)
{
    // An incremental centre is measured from the start point: start (10, 5) with centre (-10, 0)
    // gives (0, 5). Any other kind is taken as it stands. Only the low 4 bits are compared,
    // because the upper ones belong to the producer.
    Vec2 c{arc.centre.values[a], arc.centre.values[b]};
    if ((arc.centre.kind & 0xF) == CoordIncremental) {
        c.x += arc.start[a];
        c.y += arc.start[b];
    }
    return c;
}

// Unit vector or (0, 0) when the vector is too short to have a direction.
Vec2 Direction(Vec2 v)
{
    Vec2 out{0, 0};
    Vec2Normalize(&v, &out);
    return out;
}

// Writes values[a] and values[b] only and leaves the other axes as the caller had them. True means
// that the block has a path, not that it has a direction: a move whose ends coincide still returns
// true.
bool Tangent(const CommandBlock* block, double values[kMaxAxes], int a, int b, bool atEnd)
{
    if (!block || a < 0 || a >= kMaxAxes || b < 0 || b >= kMaxAxes) return false;
    // The look-ups return writable pointers; nothing is written through them here.
    auto* nonConst = const_cast<CommandBlock*>(block);
    const AxisVector* end = GetBlockEndPoint(nonConst);
    const double* start = GetBlockStartPoint(nonConst);
    // An offset block has both points, so it must be turned away by its kind.
    if (!end || !start || block->kind == BlockOffset) return false;
    Vec2 dir;
    if (IsArc(block->kind)) {
        Vec2 c = ArcCentre(block->arc, a, b);
        const double* p = atEnd ? end->values : start;
        // With the centre at (0, 0) and the tool at (10, 0) the radius is (10, 0):
        // counter-clockwise gives the direction (0, 1), clockwise (0, -1). Axes a and b must come
        // in the plane's order, first then second; swapped, the result points backwards.
        Vec2 radius{p[a] - c.x, p[b] - c.y};
        // The tool moves along the radius turned counter-clockwise on a counter-clockwise arc, clockwise on a
        // clockwise one.
        Vec2 turned = block->kind == BlockArcCcw ? Vec2{-radius.y, radius.x} : Vec2{radius.y, -radius.x};
        dir = Direction(turned);
    } else {
        // A straight move has one direction, so atEnd makes no difference here.
        dir = Direction(Vec2{end->values[a] - start[a], end->values[b] - start[b]});
    }
    values[a] = dir.x;
    values[b] = dir.y;
    return true;
}

// Only the two axes of the plane count; travel along a third axis is not in the length.
double ArcLength(const ArcData& arc, int kind)
{
    int a = PlaneFirstAxis(arc.plane), b = PlaneSecondAxis(arc.plane);
    Vec2 c = ArcCentre(arc, a, b);
    Vec2 s{arc.start[a] - c.x, arc.start[b] - c.y};
    Vec2 e{arc.target.values[a] - c.x, arc.target.values[b] - c.y};
    // A prepared arc is as long as the sweep the engine gave it, a whole circle where its ends meet by the machine's
    // "MinDist"; one not prepared yet is a whole circle only when its ends are one point.
    const double sweep = arc.sweep > 0 ? arc.sweep : ArcSweep(&s, &e, kind != BlockArcCw, 0.0);
    // Radius times sweep in radians: a quarter circle of radius 10 gives 10 * 1.5708 = 15.708. The
    // radius is taken at the start point, and fabs keeps the length positive whichever sign the
    // sweep has.
    return std::fabs(Vec2Length(&s) * sweep);
}

}  // namespace

CommandBlock* NewOffsetBlock(const AxisVector* target, const double start[kMaxAxes],
                             const double activeOffset[kMaxAxes])
{
    CommandBlock* b = AllocBlock(BlockOffset);
    if (!b) return nullptr;
    CopyVector(&b->offset.target, target);
    // Only the label changes, not the values, so the caller must pass absolute coordinates. The
    // producer's upper bits stay: 0x21 becomes 0x20.
    b->offset.target.kind &= ~0xF;  // CoordAbsolute
    CopyPosition(b->offset.start, start);
    CopyPosition(b->offset.activeOffset, activeOffset);
    return b;
}

CommandBlock* NewFeedMoveBlock(const AxisVector* target, double feed, const double start[kMaxAxes])
{
    CommandBlock* b = AllocBlock(BlockFeedMove);
    if (!b) return nullptr;
    CopyVector(&b->feedMove.target, target);
    b->feedMove.feed = feed;
    CopyPosition(b->feedMove.start, start);
    // Taken from the block's own copy, so a null target simply gives no axis bits.
    b->flags = b->feedMove.target.mask & kBlockFlagAxisMask;
    return b;
}

// Serves the kinds that keep their data in move.
static CommandBlock* NewMove(int kind, const AxisVector* target, const double start[kMaxAxes])
{
    CommandBlock* b = AllocBlock(kind);
    if (!b) return nullptr;
    CopyVector(&b->move.target, target);
    CopyPosition(b->move.start, start);
    b->flags = b->move.target.mask & kBlockFlagAxisMask;
    return b;
}

CommandBlock* NewRapidMoveBlock(const AxisVector* target, const double start[kMaxAxes])
{
    return NewMove(BlockRapidMove, target, start);
}

CommandBlock* NewMachineRapidBlock(const AxisVector* target, const double start[kMaxAxes])
{
    CommandBlock* b = NewMove(BlockMachineRapid, target, start);
    // Relabels without converting, as for the offset block: 0x31 becomes 0x32, and the values must
    // already be machine coordinates.
    if (b) b->move.target.kind = (b->move.target.kind & ~0xF) | CoordMachine;
    return b;
}

CommandBlock* NewArcBlock(int kind, const AxisVector* target, const AxisVector* centre, int plane,
                          double resolution, double feed, const double start[kMaxAxes], int segmentFlag)
{
    // The kind is checked before AllocBlock, so a refused call takes nothing from the pool. The
    // other functions that accept only certain kinds keep the same order.
    if (!IsArc(kind)) return nullptr;
    CommandBlock* b = AllocBlock(kind);
    if (!b) return nullptr;
    CopyPosition(b->arc.start, start);
    CopyVector(&b->arc.target, target);
    CopyVector(&b->arc.centre, centre);
    b->arc.plane = plane;
    b->arc.segmentFlag = segmentFlag;
    b->arc.resolution = resolution;
    b->arc.feed = feed;
    // sweep is not set here and stays 0, which ArcLength takes as an arc not yet prepared.
    b->flags = b->arc.target.mask & kBlockFlagAxisMask;
    return b;
}

CommandBlock* NewDwellBlock(int milliseconds) { return WithValue(BlockDwell, milliseconds); }

CommandBlock* NewSpindleSpeedBlock(double speed)
{
    CommandBlock* b = AllocBlock(BlockSpindleSpeed);
    if (b) b->spindleSpeed.speed = speed;
    return b;
}

CommandBlock* NewGotoBlock(int label) { return WithValue(BlockGoto, label); }

CommandBlock* NewSubCallBlock(int returnLine, int program, int repeat)
{
    CommandBlock* b = AllocBlock(BlockSubCall);
    // The braces fill the fields in the order they are declared, so reordering them in the struct
    // means reordering them here. The same goes for the other blocks filled this way.
    if (b) b->subCall = {returnLine, program, repeat};
    return b;
}

CommandBlock* NewProgramEndBlock(int line, int repeat)
{
    CommandBlock* b = AllocBlock(BlockProgramEnd);
    if (b) b->programEnd = {line, repeat};
    return b;
}

CommandBlock* NewOutputBlock(int kind, int output)
{
    if (kind != BlockOutputOn && kind != BlockOutputOff) return nullptr;
    return WithValue(kind, output);
}

CommandBlock* NewSpindleWaitBlock(int on) { return WithValue(BlockSpindleWait, on); }

// The state is carried by the kind itself; no value is stored.
CommandBlock* NewOutputSyncBlock(int on) { return AllocBlock(on ? BlockOutputSyncOn : BlockOutputSyncOff); }

// nameBuffer stays null from the clearing in AllocBlock; CloneBlock refuses the block once a
// buffer is attached.
CommandBlock* NewChainBlock(int line) { return WithValue(BlockChain, line); }

CommandBlock* NewSkipMoveBlock(const AxisVector* target, const double start[kMaxAxes], double feed, int input,
                               int state, int gotoFlag, int label)
{
    // nested stays null. A block attached there later is owned by this one: FreeBlock frees it and
    // CloneBlock copies it.
    CommandBlock* b = AllocBlock(BlockSkipMove);
    if (!b) return nullptr;
    CopyVector(&b->skipMove.target, target);
    CopyPosition(b->skipMove.start, start);
    b->skipMove.feed = feed;
    b->skipMove.input = input;
    b->skipMove.state = state;
    b->skipMove.gotoFlag = gotoFlag;
    b->skipMove.label = label;
    b->flags = b->skipMove.target.mask & kBlockFlagAxisMask;
    return b;
}

CommandBlock* NewCoordSystemBlock(int system, const double activeOffset[kMaxAxes])
{
    CommandBlock* b = AllocBlock(BlockCoordSystem);
    if (!b) return nullptr;
    b->coordSystem.system = system;
    CopyPosition(b->coordSystem.activeOffset, activeOffset);
    return b;
}

CommandBlock* NewInputWaitBlock(int kind, int input)
{
    if (kind != BlockInputWaitOn && kind != BlockInputWaitOff) return nullptr;
    return WithValue(kind, input);
}

CommandBlock* NewUnitsBlock(int metric) { return WithValue(BlockUnits, metric); }

CommandBlock* NewLengthOffsetBlock(int kind, int mode, int reg, unsigned axisMask, const double offset[kMaxAxes])
{
    if (kind != BlockLengthOffsetPlus && kind != BlockLengthOffsetMinus) return nullptr;
    CommandBlock* b = AllocBlock(kind);
    if (!b) return nullptr;
    b->lengthOffset.mode = mode;
    b->lengthOffset.reg = reg;
    // Only the low 8 bits are kept, which covers the four axes: 0x104 would be stored as 0x04.
    b->lengthOffset.axisMask = static_cast<uint8_t>(axisMask);
    CopyPosition(b->lengthOffset.offset, offset);
    return b;
}

CommandBlock* NewLengthOffsetVectorBlock(const double offset[kMaxAxes])
{
    CommandBlock* b = AllocBlock(BlockLengthOffsetVector);
    if (b) CopyPosition(b->lengthOffsetVector.offset, offset);
    return b;
}

CommandBlock* NewRunLogBlock(const char* text, int value)
{
    CommandBlock* b = AllocBlock(BlockRunLog);
    if (!b) return nullptr;
    CopyText(b->runLog.text, text);
    b->runLog.value = value;
    return b;
}

CommandBlock* NewReferenceBlock(int mode, const AxisVector* target, const double position[kMaxAxes], int flag,
                                double tolerance)
{
    CommandBlock* b = AllocBlock(BlockReference);
    if (!b) return nullptr;
    b->reference.mode = mode;
    CopyVector(&b->reference.target, target);
    CopyPosition(b->reference.position, position);
    // Kept in one byte, so the flag must lie in 0 .. 255.
    b->reference.flag = static_cast<uint8_t>(flag);
    b->reference.tolerance = tolerance;
    b->flags = b->reference.target.mask & kBlockFlagAxisMask;
    return b;
}

CommandBlock* NewCompBlock(int kind, const AxisVector* vector, int a, int b, int c)
{
    if (kind != BlockCompLeft && kind != BlockCompRight) return nullptr;
    CommandBlock* block = AllocBlock(kind);
    if (!block) return nullptr;
    CopyVector(&block->comp.vector, vector);
    block->comp.a = a;
    block->comp.b = b;
    block->comp.c = c;
    return block;
}

CommandBlock* NewCompMoveBlock(const AxisVector* target, double value, double feed, int flag)
{
    CommandBlock* b = AllocBlock(BlockCompMove);
    if (!b) return nullptr;
    CopyVector(&b->compMove.target, target);
    b->compMove.value = value;
    b->compMove.feed = feed;
    b->compMove.flag = flag;
    return b;
}

CommandBlock* NewCompLeadBlock(int a, int b, const AxisVector* vector, const double position[kMaxAxes])
{
    CommandBlock* block = AllocBlock(BlockCompLead);
    if (!block) return nullptr;
    block->compLead.a = a;
    block->compLead.b = b;
    // CopyVector turns a null vector into zeros, which can't be told from a real zero vector
    // afterwards; this field keeps the difference.
    block->compLead.hasVector = vector != nullptr;
    CopyVector(&block->compLead.vector, vector);
    CopyPosition(block->compLead.position, position);
    return block;
}

CommandBlock* NewTextBlock(const char* text)
{
    CommandBlock* b = AllocBlock(BlockText);
    if (b) CopyText(b->text.text, text);
    return b;
}

// FreeBlock calls the function too, with a null first argument and phase 7, so it must handle that
// call without using the engine. That is its chance to release argument, which the pool doesn't
// touch.
CommandBlock* NewCallbackBlock(BlockHandler function, void* argument)
{
    CommandBlock* b = AllocBlock(BlockCallback);
    if (b) b->callback = {function, argument};
    return b;
}

// FreeBlock calls step with a null first argument when the block is given back. Releasing data is
// up to step, since the pool never looks at it; CloneBlock refuses these blocks.
CommandBlock* NewSequenceBlock(int flags, void* data, SequenceStep step)
{
    CommandBlock* b = AllocBlock(BlockSequence);
    if (!b) return nullptr;
    b->sequence.flags = flags;
    b->sequence.data = data;
    b->sequence.step = step;
    return b;
}

CommandBlock* NewMessageBlock(int flags, const char* text, int value, int extra)
{
    CommandBlock* b = AllocBlock(BlockMessage);
    if (!b) return nullptr;
    b->message.flags = flags;
    CopyText(b->message.text, text);
    b->message.value = value;
    b->message.extra = extra;
    return b;
}

// On success the new block owns nested, and FreeBlock on it frees both, so the caller must not
// free nested again. When null is returned, nested still belongs to the caller.
CommandBlock* NewErrorBlock(CommandBlock* nested, int code, const char* text)
{
    CommandBlock* b = AllocBlock(BlockError);
    if (!b) return nullptr;
    b->error.nested = nested;
    b->error.code = code;
    CopyText(b->error.text, text);
    return b;
}

CommandBlock* NewLineBlock(const char* text, int line, int value, int extra)
{
    CommandBlock* b = AllocBlock(BlockLine);
    if (!b) return nullptr;
    CopyText(b->line.text, text);
    b->line.line = line;
    b->line.value = value;
    b->line.extra = extra;
    return b;
}

CommandBlock* NewModeBlock(int value) { return WithValue(BlockMode, value); }

// release stays null here, and FreeBlock leaves the record alone until a release function is set.
// The block takes charge of the record only from then on.
CommandBlock* NewErrorRecordBlock(void* record, int code, const char* text)
{
    CommandBlock* b = AllocBlock(BlockErrorRecord);
    if (!b) return nullptr;
    b->errorRecord.record = record;
    b->errorRecord.code = code;
    CopyText(b->errorRecord.text, text);
    return b;
}

CommandBlock* NewCycleBlock(int cycle, int repeat, const AxisVector* position, const double rPlane[kMaxAxes],
                            int returnFlag, double feed)
{
    CommandBlock* b = AllocBlock(BlockCycle);
    if (!b) return nullptr;
    b->cycle.cycle = cycle;
    b->cycle.repeat = repeat;
    CopyVector(&b->cycle.position, position);
    CopyPosition(b->cycle.rPlane, rPlane);
    b->cycle.returnFlag = returnFlag;
    b->cycle.feed = feed;
    return b;
}

CommandBlock* NewCompModeBlock(int mode) { return WithValue(BlockCompMode, mode); }
CommandBlock* NewLimitOverrideBlock(int on) { return WithValue(BlockLimitOverride, on); }
CommandBlock* NewMarkBlock(int value) { return WithValue(BlockMark, value); }
CommandBlock* NewCapabilityBlock(int on) { return WithValue(BlockCapability, on); }

CommandBlock* NewMoveToBlock(const AxisVector* target, const double start[kMaxAxes], double feed)
{
    CommandBlock* b = AllocBlock(BlockMoveTo);
    if (!b) return nullptr;
    CopyVector(&b->moveTo.target, target);
    CopyPosition(b->moveTo.start, start);
    b->moveTo.feed = feed;
    b->flags = b->moveTo.target.mask & kBlockFlagAxisMask;
    return b;
}

CommandBlock* NewToolBlock(int tool) { return WithValue(BlockTool, tool); }

CommandBlock* NewInputBranchBlock(int label, int input, int invert)
{
    CommandBlock* b = AllocBlock(BlockInputBranch);
    if (b) b->inputBranch = {label, input, invert};
    return b;
}

CommandBlock* NewOptionBlock(int l, int hGiven, int pGiven, int rGiven, int h, int p, double r)
{
    CommandBlock* b = AllocBlock(BlockOption);
    if (b) b->option = {l, hGiven, pGiven, rGiven, h, p, r};
    return b;
}

CommandBlock* NewFeedOverrideBlock(int on) { return WithValue(BlockFeedOverride, on); }

CommandBlock* NewSoundBlock(int sound, const char* file)
{
    CommandBlock* b = AllocBlock(BlockSound);
    if (!b) return nullptr;
    b->sound.sound = sound;
    CopyText(b->sound.file, file);
    return b;
}

// The pointer leads into the block itself: writing through it moves the end point, and it is of no
// use once the block is freed. Some kinds with a target, such as BlockCompMove, still give null.
AxisVector* GetBlockEndPoint(CommandBlock* block)
{
    if (!block) return nullptr;
    switch (block->kind) {
    case BlockOffset: return &block->offset.target;
    case BlockFeedMove: return &block->feedMove.target;
    case BlockRapidMove:
    case BlockMachineRapid: return &block->move.target;
    case BlockArcCw:
    case BlockArcCcw: return &block->arc.target;
    case BlockSkipMove: return &block->skipMove.target;
    case BlockReference: return &block->reference.target;
    case BlockMoveTo: return &block->moveTo.target;
    default: return nullptr;
    }
}

// Lists the same kinds as GetBlockEndPoint. Keep the two in step, because GetBlockLength uses both
// results without testing them for null.
double* GetBlockStartPoint(CommandBlock* block)
{
    if (!block) return nullptr;
    switch (block->kind) {
    case BlockOffset: return block->offset.start;
    case BlockFeedMove: return block->feedMove.start;
    case BlockRapidMove:
    case BlockMachineRapid: return block->move.start;
    case BlockArcCw:
    case BlockArcCcw: return block->arc.start;
    case BlockSkipMove: return block->skipMove.start;
    // A reference block keeps its start under another name.
    case BlockReference: return block->reference.position;
    case BlockMoveTo: return block->moveTo.start;
    default: return nullptr;
    }
}

// Rapid moves carry no feed and give 0; GetBlockMinutes uses its defaultFeed for them.
double GetBlockFeed(const CommandBlock* block)
{
    if (!block) return 0;
    switch (block->kind) {
    case BlockFeedMove: return block->feedMove.feed;
    case BlockArcCw:
    case BlockArcCcw: return block->arc.feed;
    case BlockSkipMove: return block->skipMove.feed;
    case BlockCompMove: return block->compMove.feed;
    case BlockMoveTo: return block->moveTo.feed;
    default: return 0;
    }
}

bool GetBlockEndTangent(const CommandBlock* block, double values[kMaxAxes], int axisA, int axisB)
{
    return Tangent(block, values, axisA, axisB, true);
}

bool GetBlockStartTangent(const CommandBlock* block, double values[kMaxAxes], int axisA, int axisB)
{
    return Tangent(block, values, axisA, axisB, false);
}

namespace {

double StraightLength(const AxisVector& end, const double* start) { return StraightMoveLength(end, start); }

}  // namespace

double GetBlockLength(const CommandBlock* block)
{
    if (!block) return 0;
    int kind = block->kind;
    // The moves an estimate adds up by the hundred thousand, straight to their fields.
    if (kind == BlockFeedMove) return StraightLength(block->feedMove.target, block->feedMove.start);
    if (kind == BlockRapidMove) return StraightLength(block->move.target, block->move.start);
    // The range test relies on the numbering of the kinds from BlockFeedMove to BlockArcCcw. A
    // kind numbered in between must have both an end and a start point, since they are read
    // without a null test below.
    if (!((kind >= BlockFeedMove && kind <= BlockArcCcw) || kind == BlockReference)) return 0;
    auto* nonConst = const_cast<CommandBlock*>(block);
    const AxisVector* end = GetBlockEndPoint(nonConst);
    const double* start = GetBlockStartPoint(nonConst);
    unsigned mask = end->mask & 0xF;
    // A block that names no axis has no length. This comes before the arc case, so it holds for
    // arcs as well.
    if (!mask) return 0;
    if (IsArc(kind)) return ArcLength(block->arc, kind);
    // Only the named axes count: from (0, 0, 5) to (3, 4, 0) with mask 3 the sum is 9 + 16 = 25
    // and the length 5, and Z is left out.
    double sum = 0;
    for (int i = 0; i < kMaxAxes; ++i) {
        if (!(mask & (1u << i))) continue;
        double d = end->values[i] - start[i];
        sum += d * d;
    }
    return std::sqrt(sum);
}

double GetBlockMinutes(const CommandBlock* block, double defaultFeed, double* length)
{
    // Cleared first, so that the early returns leave a defined length.
    if (length) *length = 0;
    if (!block) return 0;
    // 3000 milliseconds are 3 seconds, or 0.05 minutes.
    if (block->kind == BlockDwell) return block->dwell.milliseconds * 0.001 / 60;
    if (block->kind == BlockFeedMove) {
        // The estimate's most common block, without the general look-ups.
        return FeedMoveMinutes(block->feedMove.target, block->feedMove.start, block->feedMove.feed, GetTolerance(), length);
    }
    double len = GetBlockLength(block);
    // Reported before the tolerance test, so a very short move still adds its length though it
    // takes no time.
    if (length) *length = len;
    if (len <= GetTolerance()) return 0;
    bool ownFeed = block->kind == BlockFeedMove || IsArc(block->kind);
    // An arc uses the feed it carries and doesn't fall back on defaultFeed when that is 0. Feeds
    // are per minute: a length of 100 at feed 200 gives 0.5.
    double feed = ownFeed ? GetBlockFeed(block) : defaultFeed;
    // The negated test also catches a NaN feed, which feed <= 0 would let through.
    if (!(feed > 0)) return 0;  // a missing feed gives no time rather than an endless one
    return len / feed;
}
