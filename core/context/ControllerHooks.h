// The controller hook table: 67 slots through which everything that depends on the hardware (or its
// simulation) is done. The stepper controller, the test controller and the verify table each fill one;
// the tool changer chains itself in front of some slots. Every slot takes the context first; a null
// slot means that the wrapper routine calling it does its default.
//
// Nothing outside the controllers calls a slot directly: callers use the wrapper routines of
// core/context/MachineContext.h, which add the bookkeeping every controller shares.
#pragma once

#include <cstddef>
#include <cstdint>

struct MachineContext;
struct CommandBlock;
struct BitSet256;
struct QueueNode;

struct ControllerHooks {
    static constexpr int kSlotCount = 67;

    using Plain = int (*)(MachineContext*);
    using WithInt = int (*)(MachineContext*, int);
    using WithMask = int (*)(MachineContext*, uint32_t mask);
    using WithBits = int (*)(MachineContext*, uint32_t bits, int on);
    using WithDouble = int (*)(MachineContext*, double);
    using WithValues = int (*)(MachineContext*, const double* values);
    using WithBlock = int (*)(MachineContext*, CommandBlock*);
    // Slots whose contract belongs to the controller that fills them.
    using Internal = intptr_t (*)(MachineContext*, intptr_t, intptr_t);

    Plain shutdown = nullptr;                        // 0  close the controller and its card
    Plain updatePosition = nullptr;                  // 1  read the axis positions, mark them changed
    Plain halt = nullptr;                            // 2  stop now: flush motion, outputs and drives off
    Plain abortMotion = nullptr;                     // 3  stop the current motion, re-read positions
    Plain motorsOn = nullptr;                        // 4  drives on (1 = done)
    Plain motorsOff = nullptr;                       // 5  drives off (1 = done)
    Plain resetOutputs = nullptr;                    // 6  every output off
    WithMask movingAxes = nullptr;                   // 7  which axes of the mask still move
    int (*jogAxes)(MachineContext*, uint32_t mask, uint32_t directions) = nullptr;  // 8
    WithInt unitsChanged = nullptr;                  // 9  units changed (argument: metric)
    WithInt unitsChanged2 = nullptr;                 // 10 units changed, second notice
    Plain jogModeChanged = nullptr;                  // 11 jog mode changed
    WithValues setMachinePosition = nullptr;         // 12 set the axis positions without motion
    WithValues rapidTo = nullptr;                    // 13 rapid move to a position
    int (*feedTo)(MachineContext*, const double* position, double feed) = nullptr;  // 14
    CommandBlock* (*takeQueueNode)(MachineContext*) = nullptr;                       // 15
    WithBlock giveBackQueueNode = nullptr;           // 16
    Internal internal17 = nullptr;                   // 17 controller-internal
    Internal internal18 = nullptr;                   // 18 controller-internal
    Plain readInputs = nullptr;                      // 19 read the inputs into the input set
    Plain readOutputs = nullptr;                     // 20 read the outputs into the output set
    int (*setOutput)(MachineContext*, int output, int on) = nullptr;  // 21 switch one output
    Plain allOutputsOff = nullptr;                   // 22 every output off (behind slot 6)
    Plain deriveLimits = nullptr;                    // 23 limit axes and directions from the inputs
    int (*nodeCreated)(MachineContext*, QueueNode* previous, QueueNode* node) = nullptr;  // 24
    Plain poll = nullptr;                            // 25 home, limit, input and output states; faults
    WithBlock unhandledBlockDone = nullptr;          // 26 current block without handler done (1 = done)
    Internal internal27 = nullptr;                   // 27 controller-internal
    WithBlock dispatchUnhandled = nullptr;           // 28 dispatch a block without handler (1 = taken)
    // 29, 30: attach the controller's data to a queue node of the pool (node->controllerData), release it;
    // called once per node when the pool is made and freed.
    int (*attachNodeData)(MachineContext*, QueueNode* node) = nullptr;   // 29
    int (*releaseNodeData)(MachineContext*, QueueNode* node) = nullptr;  // 30
    WithInt runStart = nullptr;                      // 31 the run begins at a line; 0 refuses
    Plain endRun = nullptr;                          // 32 the run ended; 1 lets the end re-poll
    Internal internal33 = nullptr;                   // 33 not called by the core
    Plain stopAndReread = nullptr;                   // 34 stop and re-read positions
    Internal internal35 = nullptr;                   // 35 not called by the core
    int (*errorText)(MachineContext*, char* buffer, size_t size) = nullptr;  // 36 text of stop code 11
    Internal internal37 = nullptr;                   // 37 not called by the core
    WithDouble setSpindleSpeed = nullptr;            // 38 spindle speed
    Internal internal39 = nullptr;                   // 39 not called by the core
    Internal internal40 = nullptr;                   // 40 not called by the core
    Internal internal41 = nullptr;                   // 41 the machine settings were written (answer unused)
    WithInt checkConnection = nullptr;               // 42 re-check the link (1 = good)
    Plain connectionCheckDue = nullptr;              // 43 a link check is due
    Plain jogSessionBegin = nullptr;                 // 44 a continuous jog begins
    Plain jogSessionEnd = nullptr;                   // 45 a continuous jog ends
    Plain mayContinue = nullptr;                     // 46 may the run go on despite its stop code
    Plain stopAtRunEnd = nullptr;                    // 47 stop motion at the end of a run
    WithInt feedOverrideEnabled = nullptr;           // 48 feed override on or off
    // 49 position of axis n as the controller knows it (0 when n is not below the axis count); the
    // recording hooks read Z after a kind-60 move through it, the "@" expressions read live positions.
    double (*axisPosition)(MachineContext*, int axis) = nullptr;
    Plain mayDispatchPause = nullptr;                // 50 may a pausing block be dispatched (1 = yes)
    WithInt homedChanged = nullptr;                  // 51 homed state changed
    Plain isHomed = nullptr;                         // 52 is the machine homed
    WithBlock currentBlockDone = nullptr;            // 53 current block done (motion done by hook)
    Plain spindleAllowed = nullptr;                  // 54 may the spindle be switched on
    int (*runStartAt)(MachineContext*, int line, int* result) = nullptr;  // 55 take over a run start
    Plain pauseRequest = nullptr;                    // 56 pause request
    int (*backlashChanged)(MachineContext*, const double* distances, double feed) = nullptr;  // 57
    WithBits vetoFlags = nullptr;                    // 58 sees every flag change; 0 refuses it
    Plain resetModeBits = nullptr;                   // 59 mode bits at interpreter reset
    WithDouble feedOverride = nullptr;               // 60 feed override factor
    WithDouble spindleOverride = nullptr;            // 61 spindle override factor
    WithInt settingsStored = nullptr;                // 62 settings written (argument: at exit)
    Plain resumeAfterWait = nullptr;                 // 63 resume held motion after a prompt
    int (*restoreOutputs)(MachineContext*, const BitSet256& outputs) = nullptr;  // 64 re-apply a set
    Internal internal65 = nullptr;                   // 65 not called
    WithBits vetoFlags2 = nullptr;                   // 66 sees every flags-2 change; 0 refuses it
};

// Small hooks shared by the controllers' tables (and HookHomedFromFlag with the context it reads,
// core/context/MachineContext.h).
int HookReturnOne(MachineContext* context);
int HookReturnZero(MachineContext* context);
