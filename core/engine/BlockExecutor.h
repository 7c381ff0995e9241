#pragma once
// The block executor: one parsed program line (the parse state) into command
// blocks appended to an output list, keeping the interpreter state in step.
// What a group code means is fixed here; which G or M word carries which group
// code is the business of the code-definition file. Every length that reaches
// a block is in inches and machine coordinates.
//
// Steps in a fixed order: block start, end and text lines (M group 3),
// settings and messages (M group 7), code hooks phase 0, F, S, arc mode
// (M group 4), hooks phase 1, switch on (M group 1), program flow (M group 0),
// the G groups 5, 6, 14, 11, 16, 17, 8, 7, 0, 9, D, hooks phase 2, motion,
// hooks phase 3, switch off (M group 2), L, hooks phase 4.
//
// Switches the block handlers leave to this layer: the rotary radius is the
// part radius (M group 7 code 0); soft limits are always on, so machine flag
// 0x4 alone gates the travel test; feed mode 1 is tied to G group 5 (rotary
// axis mode). Arcs given by R reverse under mirroring like arcs given by I, J, K.
#include <cstdint>

#include "core/base/AxisVector.h"
#include "core/context/MachineContext.h"

struct InterpreterState;
struct ParseState;
struct BlockList;
struct CommandBlock;

// The Q flag of a digitize move (kind 60, Q1) and of a reference move (kind
// 32, any Q): bit 6 of the block's flags, above the axis mask.
inline constexpr std::uint32_t kBlockFlagQWord = 0x40;

// Returns 0 or an engine error; blocks appended before an error stay in the list.
int ExecuteBlock(InterpreterState& state, BlockList* output);

// The centre of an arc of radius r (negative: the far side) from start to end
// in a plane; direction 5 clockwise, 6 counter-clockwise. 0, 1045 for equal end
// points, 1044 for a radius short of half the chord by more than the tolerance.
// The centre is on the chord's middle only where that is within the tolerance of
// where r puts it. The centre holds the plane axes only.
int ArcCentreFromRadius(double r, const double start[kMaxAxes], const double end[kMaxAxes], int plane,
                        int direction, AxisVector& centre);

// The flag bits of a G10 L5 H2 R value: 0 with *bits set, or 1054 when R is
// negative, not whole, above 2^32 - 1 or names a bit outside kProgramSettableFlags.
int ProgramFlagBits(double r, std::uint32_t* bits);

// What the sound code (M group 7 code 2) asks for.
struct SoundRequest {
  char file[128];       // at most 127 characters
  std::int32_t flags;   // 1 S, 2 W, 4 L, 16 D, 32 CD track
  std::int32_t number;  // of the last L or D (L without a number: 65535)
  std::int32_t track;   // after "CD:"
};
// 0, or 1056 when the line lacks "(" or ")".
int ParseSoundCommand(const char* line, SoundRequest& out);

// The layers the executor calls into that live elsewhere: the coordinate
// transforms, the arc preparation and the lathe's own groups. Creating the
// interpreter installs the machine's (core/engine/ExecutorServices.h); the lathe build
// replaces toolLengthGroup, cycleGroup and arcCentre. Lengths reach the
// transforms already in inches.
struct ExecutorServices {
  // Program coordinates (absolute or incremental, against the current position) to machine coordinates.
  int (*toMachineCoords)(InterpreterState& state, AxisVector& vector) = nullptr;
  int (*toMachineCoordsNoPolar)(InterpreterState& state, AxisVector& vector) = nullptr;
  int (*selectCoordSystem)(InterpreterState& state, int index) = nullptr;
  // Shifts the G92 offset so that the current position reads as the given machine-converted values.
  int (*setG92Offset)(InterpreterState& state, const AxisVector& point) = nullptr;
  int (*setToolLengthOffset)(InterpreterState& state, int mode, double value, int axis) = nullptr;
  // G groups 11 (scaling), 16 (rotation) and 17 (polar); they may append operator messages to the output.
  int (*scalingGroup)(InterpreterState& state, BlockList* output, int code) = nullptr;
  int (*rotationGroup)(InterpreterState& state, BlockList* output, int code) = nullptr;
  int (*polarGroup)(InterpreterState& state, BlockList* output, int code) = nullptr;
  // Prepares an arc block and appends it (the block is the callee's from then on).
  int (*prepareArcBlock)(InterpreterState& state, CommandBlock* arc, BlockList* output, int compActive) = nullptr;
  // Replaceable groups (the mill's by default).
  int (*toolLengthGroup)(InterpreterState& state, BlockList* output, int code) = nullptr;
  int (*cycleGroup)(InterpreterState& state, BlockList* output) = nullptr;
  int (*arcCentre)(InterpreterState& state, AxisVector& centre, const double start[kMaxAxes], int plane,
                   double offset) = nullptr;
};
ExecutorServices& GetExecutorServices();

// The mill's groups, which the defaults of ExecutorServices call.
int ExecuteToolLengthGroup(InterpreterState& state, BlockList* output, int code);
int ExecuteCycleGroup(InterpreterState& state, BlockList* output);
int TakeMillArcCentre(InterpreterState& state, AxisVector& centre, const double start[kMaxAxes], int plane,
                      double offset);
