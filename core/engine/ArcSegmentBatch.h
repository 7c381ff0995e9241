#pragma once
// The shortcut through an arc broken into segments, for the runtime estimate and for a verification whose moves
// complete at once (no window records them). Each segment would travel the whole pipeline only to add its
// minutes and length to the totals, or only to be started and done; instead, as the arc's expansion reaches
// them, the segments before the last go through the same checks they would meet on the way (the move check, the
// sent position) and ride on the last segment, which travels as before. When it starts, the estimate adds their
// minutes and lengths, in the order the segments run, before its own; a verification starts and completes each
// of them in turn (the run listeners hear of every one, with it as the current block, and the motion target
// follows them) before itself. The totals, the listeners' blocks, the sent position and the motion target come
// out exactly as segment by segment. Wherever a segment could meet anything else (a soft-limit error, a rotary
// feed, a filter, handler or controller hooks of another kind, the start of a run at a line) the arc goes
// segment by segment.

#include "core/base/CommandBlock.h"

struct ArcExpansion;
struct ControllerHooks;
struct EngineRecord;
struct MachineContext;
struct QueueNode;

// On by default; off, every arc goes segment by segment (to compare the two).
void SetArcBatchesAllowed(bool allowed);
// The handler the estimate installs for feed moves: the shortcut is taken only while it is in force. Null ends it.
void SetArcBatchTimeHandler(BlockHandler handler);
// The same for the verification's handler of moves that complete at once, with the hooks it runs under (the
// verify table): a window that records the moves puts hooks of its own in place, and then each segment must
// travel the pipeline for it to see.
void SetArcBatchVerifyHandler(BlockHandler handler, const ControllerHooks* hooks);

// Called with the arc's expansion before its last segment is made: times every segment but the last (the
// expansion is left before the last) and returns true; false, with the expansion and the sent position as
// they were, where the arc must go segment by segment. The times wait for AttachArcBatch.
bool TimeArcSegmentsAhead(EngineRecord* engine, ArcExpansion* expansion);
// Hands the times just taken to the arc's last segment (a feed move from the pool).
void AttachArcBatch(CommandBlock* lastSegment);
// Where the last segment could not be made after all: the expansion and the sent position go back to where
// TimeArcSegmentsAhead found them, and the times are dropped.
void UndoArcBatch(EngineRecord* engine, ArcExpansion* expansion);
// The minutes and lengths a block carries, added in the order the segments ran; nothing for other blocks.
void AddArcBatch(const CommandBlock* block, double& minutes, double& distance);
// Called as the node of a block starts in a verification: the segments the block carries start and complete
// in turn, each the context's current node while the run listeners hear of it; nothing for other blocks.
void RunArcBatch(MachineContext* context, QueueNode* carrier);
