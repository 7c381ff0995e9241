#pragma once
// Run control: the ways a run begins (an NC document run or verification, a runtime estimate, a list of NC lines
// such as "G28"), its end on the user-interface thread, and the operator's Stop, Pause and Feedhold.
//
// A run goes: BeginProgramRun (user-interface thread) -> the run thread's loop (core/run/CRunThread.h) -> the run
// ended (1239) -> EndProgramRun (user-interface thread, or the run thread when nothing else ends it) -> the
// run's completion, called once. A second run is refused while one is in progress.
//
//   StartDocumentRun(context, &document);        // run, or verify with flag 0x2000000 set
//   StartRuntimeEstimate(context, &document);    // ends with "Estimated Time (HH:MM:SS):\t..." in a box
//   RunLineList(context, {"G28"}, false);        // the operator's program text is current again afterwards

#include <cstdint>
#include <string>
#include <vector>

struct MachineContext;
class IRunDocument;

// Called once when a run ends: failed is 1 unless the stop code is 1 ("Normal Program Stop").
using RunCompletion = void (*)(MachineContext* context, int failed, void* argument);

// The common start of every run; 0 when the run did not start (the caller then completes it at once).
int BeginProgramRun(MachineContext* context, RunCompletion completion, void* argument);
// The end of a run: machine stopped, positions read, the stop text shown (quiet for estimates and line lists that
// ended normally), listeners told, engine reset, completion called. Runs once per run whoever calls it.
void EndProgramRun(MachineContext* context);

// 1 when the run (or verification, with flag 0x2000000) started. Refused while a document is in use or when the
// save before the run fails.
int StartDocumentRun(MachineContext* context, IRunDocument* document);
// 1 when the estimate started.
int StartRuntimeEstimate(MachineContext* context, IRunDocument* document);
// Runs the lines as a program; afterwards only the flags 0x2, 0x8, 0x10, 0x40, 0x200 and 0x400000 return to
// their saved state (so homed stays set after "G28"), and the previous program text is current again.
int RunLineList(MachineContext* context, const std::vector<std::string>& lines, bool resetOutputs);

// The operator's commands on a running program.
void StopRun(MachineContext* context);           // stop code 2 and the machine halted
void RequestPause(MachineContext* context);      // pauses at the next pause point
void RequestFeedhold(MachineContext* context);   // holds at once (capability 0x10), or continues a feedhold
// What the message bar's Continue does once its conditions hold: the paused run goes on.
int ContinueAfterPause(MachineContext* context);

// A run has begun and its end is not complete yet.
bool IsRunInProgress();
// The stop code a run ended with (read as it ended, before its completion ran); 0 before the first run.
uint8_t LastRunStopCode();

// The document of the run in progress (null when none).
IRunDocument* DocumentInUse();
// The application's run-mode indicator: 0 stopped, 1 running, 2 runtime estimate, 3 verify.
int CurrentRunMode();

// The run bookkeeping the run thread follows (handed to it with each run): the number of the run begun last,
// whether the end of run n has started, and whether it is complete (the engine reset, the completion about to run).
uint64_t OpenRunNumber();
bool RunEndStarted(uint64_t run);
bool RunEnded(uint64_t run);

// Registers RunLineList as the context's line-list runner (the reference commands use it).
void RegisterRunControl();
