#pragma once
// The tool-change sequence: the step function of the kind-43 block an M6 makes (core/toolchanger/ToolChanger.h). At
// each call it emits the next blocks of the change in front of itself: rapid moves in machine coordinates,
// the board's outputs, waits, sensor checks, delays and operator prompts, as kind-42 steps; the run engine
// executes them in order before it calls the sequence again.
//
// The path through a change (states of ToolChangeJob::state):
//   0..2     start mark, Z up to 0 with the soft limits suspended, spindle off
//   3..22    the spindle's tool back into its station (fromStation)
//   100      an empty spindle: the drawbar opens for the pick-up
//   115..140 the new tool out of its station (toStation), with the operator placing it first when needed
//   150..153 Z up, back to the block's X and Y, spindle on again
//   175      soft limits back, end mark
//   180..188 the reference tool inserted or removed by hand
//
// Sensor checks: a station or the drawbar that has not followed its command when the delay after it ends
// (or, with no delay after it, within that delay) stops the run with stop code 28 and "Error raising or
// lowering tool station" or "Error opening/closing draw bar"; tool in position, and the spindle empty or
// holding a tool, stop it with 33, 35, 34. Under the simulated controller sensors are checked only where the
// simulated sensors follow the outputs.

#include <string>

struct BlockLink;
struct CommandBlock;
struct ToolChangeJob;

// The step function (engine, sequence block); with no engine it frees the job (the block is being freed).
int RunToolChange(void* engine, BlockLink* item);

// A new sequence block carrying the job (null when the pool is empty; the job is then still the caller's).
CommandBlock* NewToolChangeBlock(ToolChangeJob* job);

// A readable line for a block the sequence made ("" for other blocks): "atc output station 2 up",
// "atc delay 300 check drawbar open", "atc mark 1", ...
std::string DescribeToolChangeBlock(const CommandBlock* block);
