// The stepper controller: the controller of the real machine. It fills the context's hook table with routines
// that drive the step generator (CStepper) through the interface card object (CStepperCard): it creates and
// starts the card, maps the card's input and output bits to logical inputs and outputs ([IOMap]), reads
// positions, inputs and faults for the poll thread, jogs and moves the axes outside a program, stops and
// pauses, passes overrides and backlash on, and installs its block handlers (core/controllers/StepperHandlers.h) so that
// a program's moves, outputs and spindle changes run through the step generator's queue in program order.
//
//   RegisterStepController();              // type 1 of InitMachineContext
//   SetStepCardDevice(rig.Name());         // the card device to open (default "\\.\Axiscard0")
//   InitMachineContext(&context, 1);       // card start-up test, configuration, I/O map, service thread
//
// Controller type 1, code file "stepctl.cod". Direct moves and jogs are split so that no segment loads more
// than 65,535 steps on any axis.
#pragma once

#include "core/base/CommandBlock.h"
#include "core/context/ControllerHooks.h"
#include "core/controllers/CStepperCard.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct MachineContext;
struct QueueNode;

// The controller's record behind MachineContext::card: the card object, the [IOMap] lists and the controller's
// working state. Read-only after set-up except where noted.
struct IoMap {
    static constexpr int kCardInputs = 8;    // bits of the input register
    static constexpr int kCardOutputs = 8;   // bits of the output register

    IoMap();
    ~IoMap();
    IoMap(const IoMap&) = delete;
    IoMap& operator=(const IoMap&) = delete;

    std::array<std::uint8_t, kCardInputs> inSel{};    // "InSel": input-register mask of card input i
    std::array<std::int32_t, kCardInputs> inMap{};    // "InMap": logical input of card input i
    int inputCount = 0;
    std::array<std::uint8_t, kCardOutputs> outSel{};  // "OutSel": output-register mask of card output i
    std::array<std::int32_t, kCardOutputs> outMap{};  // "OutMap": logical output of card output i
    int outputCount = 0;

    // Direct moves (jogs, go-to): their segments belong to the controller; guarded by directLock.
    std::mutex directLock;
    std::vector<std::unique_ptr<StepSegment>> directSegments;
    // A feedhold whose prompt waits until motion is held (shown by the next poll of the running block).
    std::atomic<bool> promptOwed{false};
    // Set by a reference sequence while it runs (cleared by the sequence that set it).
    std::atomic<int> referenceMark{0};

    // Declared last so that it goes first: its service thread must end before the segments it points to.
    std::unique_ptr<CStepperCard> card;
};

// Registers the controller as type 1 of InitMachineContext.
void RegisterStepController();
const ControllerHooks& StepControllerHooks();

// The card device the controller opens (a harness names the emulated card here).
void SetStepCardDevice(std::string name);
// Whether the set-up starts the service thread (default yes). A harness that drives the service step tick by
// tick on a virtual clock turns it off.
void SetStepServiceThread(bool run);
// Whether the reference-point wizard is open (the application's flag 0x10): jogs then go at "FeedIn1" at most.
void SetReferenceWizardQuery(int (*isOpen)());
// The card object the installation makes (the lathes make a card of their own kind); null: a CStepperCard.
using StepCardFactory = std::unique_ptr<CStepperCard> (*)(MachineContext* context, const StepperSettings& settings,
                                                          plat::Clock& clock, const std::string& device);
void SetStepCardFactory(StepCardFactory factory);

// Installation (machine-context mode 1): the hook table, type 1, "stepctl.cod", the card object and its
// start-up test. 0 when the card could not be started (the start-up then offers Retry, Exit and Simulate).
int InstallStepController(MachineContext* context);
// After the configuration: [IOMap], the block handlers and filters, the code hooks, capacities 31 and 64, the
// service period, backlash, the service thread and the saved positions.
int SetupStepController(MachineContext* context);

IoMap* StepIoMap(MachineContext* context);
CStepperCard* StepCard(MachineContext* context);

// Reads [IOMap] into the record (NumInputs and NumOutputs entries, at most 8 of each).
int ReadIoMap(MachineContext* context, IoMap& map);
// Hooks 29 and 30: the segment of a queue node of the motion node pool (made once per node, with the ramp's
// arrays), and its release when the pool goes.
int AttachStepSegment(MachineContext* context, QueueNode* node);
int ReleaseStepSegment(MachineContext* context, QueueNode* node);
// The poll hook (slot 25).
int StepPoll(MachineContext* context);
// The jog hook (slot 8): the axes of mask, those of negative in the negative direction; while the reference-point
// wizard is open at "FeedIn1" at most, unless wizardLimit is false.
int StepJog(MachineContext* context, std::uint32_t mask, std::uint32_t negative, bool wizardLimit = true);
// Moves the axes now (outside a program run): a rapid move, or a feed move at feed. Long moves run as
// several segments, each within the step counters. 0 when refused (a program run is active).
int MoveAxesNow(MachineContext* context, const double target[3], bool rapid, double feed);
// The pause of a run (slot 56) and of the stepper's handlers; single: the single-step prompt.
int PauseWithPrompt(MachineContext* context, int single);
// Runs a block's handler with phases 4, 5 and 1, as a direct move does.
int StartNodeNow(MachineContext* context, BlockLink* node);

// The result of the core's half of the start-up connection loop.
enum class ControlStart {
    Connected,   // the context is set up with the asked controller
    Failed,      // the controller could not be set up (for the machine: the card could not be reached)
};
// One attempt of the connection loop: InitMachineContext with the machine (1) or the simulation (0).
ControlStart StartMachineControl(MachineContext* context, int machine);
// The operator's choice after a failed attempt (the shell's "Error Initializing Control" box).
enum class ConnectChoice { Retry, Exit, Simulate };
// The whole loop: a failure asks `choose`; Retry tries again, Simulate writes "DefaultMachine" = 0 and sets up
// the simulation once, Exit gives up. Connected when a controller was set up.
ControlStart RunConnectionLoop(MachineContext* context, int machine, ConnectChoice (*choose)(void* argument),
                               void* argument);
