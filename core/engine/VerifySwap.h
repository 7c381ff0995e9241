#pragma once
// The verify swap: a verification run (machine flag 0x2000000) puts the verify hook table in place of the
// controller's, and unless an estimate has put its own tables in (the context's table override), a handler
// table whose moves, length offsets and tool changes complete at once and a fresh built-in filter table. Block
// capacity 1. The verify table's run-start hook saves the machine state a verification may touch (axis count,
// capabilities, I/O capabilities, motion capacity, tool, active and G92 offsets, flags, spindle speed, block
// capacity, coordinate system) and the axis positions, clears flag 0x4 (no soft-limit test) and limits the
// axis count to 3; its run-end hook puts all of it back. The verification moves the position readout along
// the verified path; once it ends, the readout, the next jog and the next run start from where the machine
// stands again (a simulated machine keeps its position in the axis records alone, so they are restored
// rather than set to 0). Outputs switched by the program are kept in the context's output set
// only (during an estimate not even there), so the display follows them without touching the machine.
//
// RunStart calls BeginVerifySwap, EndRun calls EndVerifySwap (which also undoes a swap whose run never
// started).

#include "core/context/ControllerHooks.h"

struct MachineContext;

// 1 when the swap is in place, 0 when it could not be made (nothing is left swapped).
int BeginVerifySwap(MachineContext* context);
// Puts back what BeginVerifySwap replaced (and the machine state, when the run-end hook did not); nothing when
// no swap is in place.
void EndVerifySwap(MachineContext* context);
bool VerifySwapActive();
// A controller that keeps motion state of its own (the simulated controller's axes) registers how to drop it
// when a verification ends, for its controller type.
void SetVerifyEndReset(int controllerType, void (*reset)(MachineContext* context));

// The verify table; the estimate's variant reads no positions and switches no outputs at all.
const ControllerHooks& VerifyHooks();
const ControllerHooks& VerifyEstimateHooks();
