#pragma once
// The reference-switch search of the machines with home switches (the Pelrouter and the Kavmill): the stepper
// controller answers a reference command (kind 32: G28 sets, G27 checks) with a task that drives each named axis,
// in the homing order, onto its switch, backs off, approaches again slowly and retracts; then it sets the axis to
// its reference position ("Homing"/"RefPtPos") or, checking, measures how far it stands from it.
//
// One block per call of the step function, in this order (the step numbers):
//    0  the rapid to the command's point (when it names one); the feed override off (when it is on); the
//       reference-run flag taken (when nobody holds it)
//    1  limit stops suppressed while the switches are searched
//    2  the next axis and its message ("Setting X-Axis Reference Position"); none left: 14
//    3  (the rapid of the axis to 0 when the command asks for it) the drives on
//    4  the approach: "Stroke" towards the switch at "FeedIn1"      5  a barrier
//    6  the drives on, the positions taken from the machine         7  back off "RetractDist1" at "FeedOut1"
//    8  the slow approach: 2 x "RetractDist1" at "FeedIn2"          9  a barrier, 10 as 6
//   11  the retract "Retract2" at "FeedOut2"                        12  a barrier
//   13  set: the axis takes its reference position; check: its deviation noted ("%c=%g "); then 2
//   14  the message cleared   15  (G92 again, "ExtraFlags" bit 0)   16  the result: homed, or the check's verdict
//   17  the drives on         18  the feed override back on         19  limit stops again; the end
// A failed check stops the program with stop code 28 and "Reference Point Check Failed: " and the axis letters.
// The task does not test whether a switch was reached: the controller stops the axis at its switch, and the task
// goes on from wherever the axis stopped.

#include <cstdint>

struct AxisRecord;
struct BlockLink;
struct CommandBlock;
struct EngineRecord;
struct MachineContext;

struct ReferenceSearchTask {
    CommandBlock* command = nullptr;   // the kind-32 command; freed with the task
    int cursor = 0;                    // next place in the homing order
    int axis = -1;                     // the axis in work (-1: none yet)
    std::uint8_t mask = 0;             // the axes to handle
    int direction = 0;                 // the axis's "HomeNegDir"
    int setMode = 0;                   // 1 set, 0 check
    int axisCount = 0;                 // the interpreter's, at most 3
    AxisRecord* axisRecord = nullptr;
    char text[128] = {};               // "\nErrors: " and, checking, one "%c=%g " per axis
    int errorsCleared = 0;
    int feedOverrideOff = 0;
    int ownsRunFlag = 0;
};

// The filter of kind 32 (the task factory): the task's sequence block, or an error block when there is no room
// for it.
CommandBlock* ReferenceTaskFactory(EngineRecord* engine, CommandBlock* command);
// The step function; with no engine it frees the command and the record (and lets go of the reference-run flag
// when the task held it). Always 1.
int ReferenceSearchStep(void* engine, BlockLink* item);
// Callback handlers (argument: milliseconds; the axis; -1 set or 0 check).
int ReferenceDelayStep(void* context, BlockLink* item, int phase);
int SetReferencePositionStep(void* context, BlockLink* item, int phase);
int ReferenceCheckResult(void* context, BlockLink* item, int phase);

// Puts the task in the place of the stepper controller's reference filter (the simulated controller keeps the
// core's). Registers the stepper controller first.
void InstallReferenceSearch();
void RemoveReferenceSearch();

inline constexpr const char* kReferenceErrorsHead = "\nErrors: ";                    // string 2208
inline constexpr const char* kReferenceSetting = "Setting";                         // string 8498
inline constexpr const char* kReferenceChecking = "Checking";                       // string 8499
inline constexpr const char* kReferenceCheckFailed = "Reference Point Check Failed: ";   // string 8449
