/*
 * Walks a sequence block through a tool change made by hand, one numbered state at a time. Each
 * state says whether it wants a block, makes it and names its successor, and the machine's own
 * moves are spliced in through two callbacks. The block's runFlags carry what the early states
 * switched, so that the later ones give back only that.
 */
#include "core/engine/HandToolChange.h"

#include "core/base/CommandBlock.h"
#include "core/context/MachineContext.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/ManualToolChange.h"

namespace {

// The values are labels, not an order: the successor set in each case decides. Without machine
// moves a change by Q runs 0, 100, 1, 110, 111, 11, and any other runs 0, 100, 1, 11, 12, 14, 140,
// 15.
enum HandToolChangeState : std::int32_t {
    kHandOverrideOff = 0,
    kHandMarkStart = 100,
    kHandSpindleOff = 1,
    kHandEarlyOverrideOn = 110,   // a change by Q puts the override and the mark back before its prompt
    kHandEarlyMarkEnd = 111,
    kHandPrompt = 11,
    kHandSpindleOn = 12,
    kHandOverrideOn = 14,
    kHandMarkEnd = 140,
    kHandReturn = 15,
};

constexpr std::uint32_t kHandRunOverrideOff = 0x2;   // the feed override was on and is off for the change
constexpr std::uint32_t kHandRunMarked = 0x4;        // this change set the tool-change mark

static_assert((kHandRunMachineFlag & (kHandRunOverrideOff | kHandRunMarked)) == 0);

// The argument 1 makes the callback clear the mark; a null argument, as at the start, sets it.
CommandBlock* HandMarkEndBlock() { return NewCallbackBlock(ToolChangeMarkCallback, reinterpret_cast<void*>(1)); }

}  // namespace

int HandToolChangeStep(void* engineArg, BlockLink* item, const HandToolChangeMoves& moves)
{
    auto* engine = static_cast<EngineRecord*>(engineArg);
    if (!engine) return 1;   // the data lives in the block
    CommandBlock* sequence = AsBlock(item);
    ToolChangeData* d = ToolChangeDataOf(sequence);
    MachineContext* c = engine->context;
    // A reference into the block, so the place reached survives between calls.
    std::int32_t& counter = sequence->sequence.flags;
    if (!d || !c || !engine->interpreter) {
        counter = -1;
        return 1;
    }
    const bool byHandOnly = (d->promptFlags & kToolPromptByQ) != 0;
    const std::int32_t afterMoves = byHandOnly ? kHandEarlyOverrideOn : kHandPrompt;
    return RunSequenceStates(engine, counter, [&](std::int32_t now, std::int32_t& step) {
        SequenceStateResult made;
        switch (now) {
        case kHandOverrideOff:
            step = kHandMarkStart;
            made.wanted = (c->flags.load() & kFlagFeedOverride) != 0;
            if (made.wanted) {
                made.block = NewFeedOverrideBlock(0);
                d->runFlags |= kHandRunOverrideOff;
            }
            break;
        case kHandMarkStart:
            step = kHandSpindleOff;
            // A mark that is already set is not this change's: it is left alone, and without the
            // run flag the end states do not clear it.
            made.wanted = c->toolChangeMark.load() == 0;
            if (made.wanted) {
                made.block = NewCallbackBlock(ToolChangeMarkCallback, nullptr);
                d->runFlags |= kHandRunMarked;
            }
            break;
        case kHandSpindleOff:
            step = moves.away ? kHandMovesAway : afterMoves;
            made.wanted = d->spindleState != 0;
            if (made.wanted) made.block = NewSpindleWaitBlock(0);
            break;
        // Makes nothing; it only leads the machine's last state to 110 or 11.
        case kHandMovesDone:
            step = afterMoves;
            made.wanted = false;
            break;
        case kHandEarlyOverrideOn:
        case kHandOverrideOn:
            step = now == kHandEarlyOverrideOn ? kHandEarlyMarkEnd : kHandMarkEnd;
            made.wanted = (d->runFlags & kHandRunOverrideOff) != 0;
            if (made.wanted) made.block = NewFeedOverrideBlock(1);
            break;
        case kHandEarlyMarkEnd:
        case kHandMarkEnd:
            step = now == kHandEarlyMarkEnd ? kHandPrompt : kHandReturn;
            made.wanted = (d->runFlags & kHandRunMarked) != 0;
            if (made.wanted) made.block = HandMarkEndBlock();
            break;
        case kHandPrompt:
            made.block = NewToolChangePromptBlock(*d);
            // A change by Q ends here, so the spindle stays off and no move back follows.
            step = byHandOnly ? -1 : kHandSpindleOn;
            break;
        case kHandSpindleOn:
            step = kHandOverrideOn;
            made.wanted = d->spindleState != 0;
            if (made.wanted) made.block = NewSpindleWaitBlock(d->spindleState);
            break;
        case kHandReturn:
            step = -1;
            if (moves.back) return moves.back(*engine, *d);
            made.wanted = false;
            break;
        default:
            // The range also covers 11, 12, 14 and 15, but the cases above take those first.
            if (moves.away && now >= kHandMovesAway && now < kHandMovesDone) return moves.away(*engine, *d, now, step);
            step = -1;
            made.wanted = false;
            break;
        }
        return made;
    });
}
