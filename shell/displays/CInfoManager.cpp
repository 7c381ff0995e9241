/*
 * Carries the state of a run from the run thread to the displays. RecordInfoBlock leaves the
 * values of the starting block in one shared set of atomics; TakeInfoSnapshot joins them with the
 * machine context into a plain copy; CInfoManager compares that copy with the values it kept and
 * calls the displays that serve the current mode. A new display or a change of mode makes the next
 * Poll send everything.
 */
#include "shell/displays/CInfoManager.h"

#include <algorithm>
#include <atomic>

#include "core/base/CommandBlock.h"
#include "core/context/MachineContext.h"
#include "core/engine/MotionNodePool.h"
#include "core/language/ProgramText.h"

namespace {

// What the run thread saw at the start of the block it executes.
struct BlockRecord {
    // Each field is atomic by itself, but the record as a whole is not: a snapshot may join values
    // of two neighbouring blocks.
    std::atomic<int> block{0};  // InfoSnapshot::Block
    std::atomic<double> feed{0};
    std::atomic<int> pass{0};
    std::atomic<double> spindle{0};
};

BlockRecord& Recorded()
{
    static BlockRecord record;
    return record;
}

}  // namespace

void RecordInfoBlock(MachineContext* context)
{
    BlockRecord& r = Recorded();
    // Stored before the block is looked at, so pass and spindle speed are recorded even when no
    // block is current.
    r.pass.store(context->pass);
    r.spindle.store(context->spindleSpeed);
    const QueueNode* node = context->currentNode;
    const CommandBlock* block = node ? node->block : nullptr;
    if (!block) {
        r.block.store(static_cast<int>(InfoSnapshot::Block::None));
        return;
    }
    if (block->kind == BlockRapidMove) {
        r.block.store(static_cast<int>(InfoSnapshot::Block::Rapid));
        return;
    }
    const double feed = GetBlockFeed(block);
    // The feed goes in before the kind, and the snapshot reads them the other way round: whoever
    // sees Feed finds this block's feed or a later one.
    r.feed.store(feed);
    r.block.store(static_cast<int>(feed > 0 ? InfoSnapshot::Block::Feed : InfoSnapshot::Block::NoFeed));
}

void ClearInfoBlock()
{
    // Only the kind is reset; the feed, pass and spindle speed recorded last stay.
    Recorded().block.store(static_cast<int>(InfoSnapshot::Block::None));
}

InfoSnapshot TakeInfoSnapshot(MachineContext* context)
{
    InfoSnapshot s;
    if (!context) return s;
    const BlockRecord& r = Recorded();
    const uint32_t flags = context->flags.load();
    s.running = flags & kFlagRunning;
    s.paused = flags & kFlagPaused;
    s.feedhold = flags & kFlagFeedhold;
    s.feedWhilePaused = context->capabilities & 0x200;
    s.tool = context->currentTool.load();
    // While a program runs: the line the machine carries out (the interpreter may have read further on).
    s.line = s.running ? context->runningLine.load() : context->currentLine.load();
    s.coordSystem = context->currentCoordSystem.load();
    s.inSubProgram = context->inSubProgram.load() != 0;
    s.pass = s.running ? r.pass.load() : context->pass;
    // A kind left over from an earlier run is ignored while nothing runs.
    s.block = s.running ? static_cast<InfoSnapshot::Block>(r.block.load()) : InfoSnapshot::Block::None;
    s.blockFeed = r.feed.load();
    s.linearFeed = context->linearFeed;
    s.maxFeed = context->maxFeed;
    s.spindle = s.running ? r.spindle.load() : context->spindleSpeed;
    s.maxSpindle = context->maxSpindleSpeed;
    s.metric = context->units.load() == 1;
    if (context->program) {
        s.lineCount = GetProgramLineCount(context->program);
        s.programName = context->program->name;
    }
    return s;
}

void CInfoManager::AddDisplay(CInfoDisplay* display)
{
    // The pointer is kept but never deleted here, so a display must be removed before it is
    // destroyed.
    displays_.push_back(display);
    display->OnRunModeEnter(mode_);
    forceAll_ = true;
}

bool CInfoManager::RemoveDisplay(CInfoDisplay* display)
{
    const auto it = std::find(displays_.begin(), displays_.end(), display);
    if (it == displays_.end()) return false;
    displays_.erase(it);
    return true;
}

void CInfoManager::SetRunMode(int mode)
{
    // Only displays that served the old mode are told they leave it, but every display is told the
    // new one, since the base class stores it. These callbacks must not add or remove displays,
    // which would invalidate the loop.
    for (CInfoDisplay* d : displays_) {
        if (d->Serves(mode_)) d->OnRunModeLeave(mode_);
        d->OnRunModeEnter(mode);
    }
    mode_ = mode;
    forceAll_ = true;
}

void CInfoManager::Poll(const InfoSnapshot& snapshot)
{
    for (CInfoDisplay* d : displays_)
        if (d->Serves(mode_)) d->OnTimer();
    // The force flag is cleared only after this call; a direct call to UpdateInfoDisplays leaves
    // it set.
    UpdateInfoDisplays(snapshot, forceAll_);
    forceAll_ = false;
}

void CInfoManager::UpdateInfoDisplays(const InfoSnapshot& s, bool force)
{
    // The comparisons come before the kept values are overwritten, and their results are shared by
    // all displays in the loop below.
    const bool toolChanged = s.tool != tool_;
    const bool passChanged = s.pass != pass_ || s.inSubProgram != inSub_;
    const bool lineChanged = s.line != line_;
    const bool countChanged = s.lineCount != lineCount_;
    const bool coordChanged = s.coordSystem != coord_;
    tool_ = s.tool;
    pass_ = s.pass;
    inSub_ = s.inSubProgram;
    line_ = s.line;
    lineCount_ = s.lineCount;
    coord_ = s.coordSystem;

    bool feedChanged = false;
    // The end of a rapid move counts as a change even at the same feed: after feed 10, a rapid
    // move and feed 10 again, the displays must hear that the rapid move is over.
    const auto takeFeed = [&](double feed) {
        if (rapid_) {
            rapid_ = false;
            feedChanged = true;
        } else if (feed != feed_) {
            feedChanged = true;
        }
        if (feedChanged) feed_ = feed;
    };
    switch (s.block) {
    case InfoSnapshot::Block::Rapid:
        // Only the first of several rapid moves in a row is reported. The kept feed is not touched
        // and goes out along with the rapid flag.
        if (!rapid_) rapid_ = feedChanged = true;
        break;
    case InfoSnapshot::Block::Feed: takeFeed(s.blockFeed); break;
    // A block without a feed leaves the last feed and the rapid flag standing.
    case InfoSnapshot::Block::NoFeed: break;
    case InfoSnapshot::Block::None:
        // With no block, the machine's linear feed is shown when nothing runs, or in a pause that
        // is no feedhold on a machine that reports its feed then.
        if (!s.running || (s.paused && !s.feedhold && s.feedWhilePaused)) takeFeed(s.linearFeed);
        break;
    }
    // A maximum of 0 or less sets no limit. Feed 100 with a maximum of 60 goes out as 60, or 60 *
    // 25.4 = 1524 in metric; the kept feed stays uncapped and unconverted for the next comparison.
    double feed = std::min(feed_, s.maxFeed > 0 ? s.maxFeed : feed_);
    if (s.metric) feed *= 25.4;
    const bool spindleChanged = s.spindle != spindle_;
    spindle_ = s.spindle;
    const double spindle = std::min(spindle_, s.maxSpindle > 0 ? s.maxSpindle : spindle_);

    for (CInfoDisplay* d : displays_) {
        if (!d->Serves(mode_)) continue;
        if (toolChanged || force) d->OnTool(tool_);
        if (passChanged || force) d->OnPass(pass_, inSub_);
        if (lineChanged || force) d->OnLine(line_);
        if (countChanged || force) d->OnLineCount(lineCount_);
        if (coordChanged || force) d->OnCoordSystem(coord_);
        if (countChanged || force) d->OnProgramName(s.programName);
        if (feedChanged || force) d->OnFeed(feed, rapid_);
        if (spindleChanged || force) d->OnSpindle(spindle);
    }
}
