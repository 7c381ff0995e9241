#pragma once
// The lathes' own parts of the NC interpreter: two linear axes (axis 0 Z, the spindle axis; axis 1 X), tool
// offsets on both taken from the lathe tool library, the lathe cycles' words (G group 9) and the arc cycles'
// centre, and the three interpreter errors the lathes add. InstallLatheInterpreter puts the groups into the
// executor's services (after the interpreter is made, which installs the mills') and the table reset into the
// machine context's extension points.
//
// Cycle commands (G group 9 codes; Lathe.cod maps G72, G73, G77, G79, G78, G81, G83, G85 onto them):
//   4 drill, 6 peck drill, 7 drill with feed out (along axis 0); 13 and 14 arc cycles (counter-clockwise and
//   clockwise passes); 15 turning, 16 facing, 17 threading. 5, 8, 9 and 12 pass the words without motion.

#include <array>
#include <vector>

struct AxisVector;
struct BlockList;
struct InterpreterState;
struct MachineContext;

// The lathes' interpreter errors (block errors 26 .. 28).
inline constexpr int kErrArcRadiiDiffer = 26;     // "G72/73 Arc radii differ by too much."
inline constexpr int kErrArcNotInQuadrant = 27;   // "G72/73 Arc must be contained in a single quadrant."
inline constexpr int kErrTaperTooLarge = 28;      // "Taper amount is larger than the total depth."
void RegisterLatheErrors();

// The executor's services of the lathes (G groups 8 and 9, the arc centre) and the tool-table reset at every
// run start. Idempotent.
void InstallLatheInterpreter();

// G group 8: 0 cancels the tool offset (a kind-30 block with the total offset); 3 applies the offsets of the
// line's T (none in a verification); 1 and 2 (offset registers) do not exist on a lathe: 1027. 12 for a T below 0
// or above the largest tool number. 0, 12, 1024 or 1027.
int LatheToolOffsetCommand(InterpreterState& state, BlockList* output, int mode);
// G group 9 (see the header comment): 0, 10, 1024, 1027 or an arc-centre error.
int LatheCycleWords(InterpreterState& state, BlockList* output);
// The arc cycles' centre: 1043 when scaling is on in the plane, 10 outside the lathe's plane, 1033 for a J word;
// otherwise the centre words (incremental from the block start, else completed from the stored centre) in
// machine coordinates, stored as the arc centre.
int TakeArcCycleCentre(InterpreterState& state);

// The tool offsets the interpreter applies, one entry per tool of the library (entry 0 and tools without
// offsets all zeros), each the tool's offsets negated on axes 0 and 1.
void ResetLatheInterpState(InterpreterState* state, MachineContext* context);
// Entry n of the table (zeros outside it).
void GetToolOffsetEntry(const InterpreterState& state, int n, double out[4]);
// Makes vector the active tool offset on the axes of mask: total offset -= (new - active), active = new; mode 0
// clears it.
void ApplyToolOffsetEntry(InterpreterState& state, int mode, const double vector[4], unsigned mask);
// The number of entries (the library's tool count).
int LatheToolEntries();
