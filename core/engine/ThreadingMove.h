#pragma once
// A threading pass of the lathe's threading cycle: a feed move marked kBlockFlagThreading, whose F is the thread's
// lead (inches or millimetres a turn), not a feed a minute. The carriage goes at the lead times the spindle's
// turns a minute, the turns being the S in force where the pass was read, else the spindle's speed. The
// simulated lathe moves the pass so, and the runtime estimate times it so.
//
//   if (IsThreadingMove(block) && ThreadingSpindleSpeed(context) > 0) ...  // feed = lead * turns a minute

struct CommandBlock;
struct MachineContext;

bool IsThreadingMove(const CommandBlock* block);
// The programmed S of the run (its interpreter's), else the spindle's speed; 0 when neither is set. Without the
// operator's spindle override, which the simulated machine adds.
double ThreadingSpindleSpeed(const MachineContext* context);
