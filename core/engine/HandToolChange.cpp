#include "core/engine/HandToolChange.h"

#include "core/base/CommandBlock.h"
#include "core/context/MachineContext.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/ManualToolChange.h"

namespace {

enum HandToolChangeState : std::int32_t {
    kOverrideOff = 0,
    kMarkStart = 100,
    kSpindleOff = 1,
    kEarlyOverrideOn = 110,   // a change by Q puts the override and the mark back before its prompt
    kEarlyMarkEnd = 111,
    kPrompt = 11,
    kSpindleOn = 12,
    kOverrideOn = 14,
    kMarkEnd = 140,
    kReturn = 15,
};

constexpr std::uint32_t kRunOverrideOff = 0x2;   // the feed override was on and is off for the change
constexpr std::uint32_t kRunMarked = 0x4;        // this change set the tool-change mark

static_assert((kHandRunMachineFlag & (kRunOverrideOff | kRunMarked)) == 0);

CommandBlock* MarkEndBlock() { return NewCallbackBlock(ToolChangeMarkCallback, reinterpret_cast<void*>(1)); }

}  // namespace

int HandToolChangeStep(void* engineArg, BlockLink* item, const HandToolChangeMoves& moves)
{
    auto* engine = static_cast<EngineRecord*>(engineArg);
    if (!engine) return 1;   // the data lives in the block
    CommandBlock* sequence = AsBlock(item);
    ToolChangeData* d = ToolChangeDataOf(sequence);
    MachineContext* c = engine->context;
    std::int32_t& counter = sequence->sequence.flags;
    if (!d || !c || !engine->interpreter) {
        counter = -1;
        return 1;
    }
    const bool byHandOnly = (d->promptFlags & kToolPromptByQ) != 0;
    const std::int32_t afterMoves = byHandOnly ? kEarlyOverrideOn : kPrompt;
    return RunSequenceStates(engine, counter, [&](std::int32_t now, std::int32_t& step) {
        SequenceStateResult made;
        switch (now) {
        case kOverrideOff:
            step = kMarkStart;
            made.wanted = (c->flags.load() & kFlagFeedOverride) != 0;
            if (made.wanted) {
                made.block = NewFeedOverrideBlock(0);
                d->runFlags |= kRunOverrideOff;
            }
            break;
        case kMarkStart:
            step = kSpindleOff;
            made.wanted = c->toolChangeMark.load() == 0;
            if (made.wanted) {
                made.block = NewCallbackBlock(ToolChangeMarkCallback, nullptr);
                d->runFlags |= kRunMarked;
            }
            break;
        case kSpindleOff:
            step = moves.away ? kHandMovesAway : afterMoves;
            made.wanted = d->spindleState != 0;
            if (made.wanted) made.block = NewSpindleWaitBlock(0);
            break;
        case kHandMovesDone:
            step = afterMoves;
            made.wanted = false;
            break;
        case kEarlyOverrideOn:
        case kOverrideOn:
            step = now == kEarlyOverrideOn ? kEarlyMarkEnd : kMarkEnd;
            made.wanted = (d->runFlags & kRunOverrideOff) != 0;
            if (made.wanted) made.block = NewFeedOverrideBlock(1);
            break;
        case kEarlyMarkEnd:
        case kMarkEnd:
            step = now == kEarlyMarkEnd ? kPrompt : kReturn;
            made.wanted = (d->runFlags & kRunMarked) != 0;
            if (made.wanted) made.block = MarkEndBlock();
            break;
        case kPrompt:
            made.block = NewToolChangePromptBlock(*d);
            step = byHandOnly ? -1 : kSpindleOn;
            break;
        case kSpindleOn:
            step = kOverrideOn;
            made.wanted = d->spindleState != 0;
            if (made.wanted) made.block = NewSpindleWaitBlock(d->spindleState);
            break;
        case kReturn:
            step = -1;
            if (moves.back) return moves.back(*engine, *d);
            made.wanted = false;
            break;
        default:
            if (moves.away && now >= kHandMovesAway && now < kHandMovesDone) return moves.away(*engine, *d, now, step);
            step = -1;
            made.wanted = false;
            break;
        }
        return made;
    });
}
