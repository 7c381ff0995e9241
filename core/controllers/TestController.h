#pragma once
// TestController: the simulated controller ("Simulation Mode"). It fills the context's hook table with
// functions that move the axes on a simulated clock instead of a motion card: every feed or rapid move gets
// a duration per axis, the axis positions advance with the clock whenever they are read (slot 1, which the
// machine poll runs every 100 ms), soft limits act as limit switches (inputs 2 and 3) whether "Enable Soft
// Limits" is ticked or not, homed or not, and inputs and outputs exist only in the context's sets. Feed override
// sets the speed of the clock; a feedhold stops it.
//
//   RegisterTestController();                // the driver of controller type 0
//   InitMachineContext(&context, kControllerTest);
//   ... run a program; UpdateMachinePosition(&context) moves the axes on.
//
// Only the first three axes move (two, X and Z, in the lathe builds, whose MaxAxes is 3); a fourth axis keeps
// its position. One simulated machine per process: setting a context up resets it.
//
// Threads: the user-interface thread (jogs, direct moves), the run thread (block handlers, pause) and the poll
// thread (position updates, switches) call the hooks; the motion records are guarded by one lock, the clock
// has its own.

#include <array>
#include <cstdint>

#include "core/base/CommandBlock.h"
#include "core/context/ControllerHooks.h"

struct MachineContext;
class SimClock;

// The motion of one simulated axis (times in simulated ms).
struct SimAxisMotion {
    int64_t start = 0;
    int64_t end = 0;
    double msPerUnit = 0;    // negative for travel in the negative direction; never 0 while moving
    double target = 0;
    bool moving = false;
    int limitState = 0;      // +1 above SoftLimPos, -1 below SoftLimNeg, 0 between
    // +1 or -1 when the axis's last move asked for more than its Stroke in that direction (it was cut to the
    // Stroke): the axis was driven into the end of its travel, and a soft limit it stands on counts as passed.
    int drivenIntoEnd = 0;
};

// The prepared motion of a move block, per simulated axis.
struct SimMoveData {
    std::array<double, 3> msPerUnit{};
    std::array<int64_t, 3> duration{};  // ms, at least 1 for an axis that moves
    std::array<double, 3> target{};
    std::array<int, 3> drivenIntoEnd{};  // +1 or -1 for an axis whose distance was cut to its Stroke
};

// Fills the hook table of a context (type byte 3, "testctl.cod"; "Lathe.cod" in the lathe builds). Always 1.
int InstallTestController(MachineContext* context);
// After the machine configuration: handler table with the simulated moves, capacity 1, the clock started.
int SetupTestController(MachineContext* context);
// Registers the test controller as the driver of controller type 0 (simulation).
void RegisterTestController();
const ControllerHooks& TestControllerHooks();

// The block handler of kinds 3 and 4: prepares (4), starts (1) and polls (2) the simulated move; phase 6 goes
// to the default handler; a program that passed a soft limit ends with stop code 4 ("Software Limit hit").
int SimMoveHandler(void* context, BlockLink* item, int phase);
// Phase 4's arithmetic: the block's moving axes (its end-point mask is cut to them), their speeds, times and
// targets. Public so that its numbers can be checked directly.
void PrepareSimMove(MachineContext* context, CommandBlock* block, SimMoveData* data);

// Forgets every simulated motion (the end of a verification): no axis moves, each is marked changed.
void ResetSimMotion(MachineContext* context);

// The simulated machine's clock and its axes, for tests and tools.
SimClock& GetSimClock();
SimAxisMotion GetSimAxisMotion(int axis);
int SimAxisCount();  // 3, or 2 in the lathe builds
