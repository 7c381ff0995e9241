#pragma once
// The lathe's recording hooks: put in front of the engine's handlers of block kinds 3 and 4 (moves), 5 and 6
// (arcs) and 28, 29, 30 and 61 (tool changes) for the length of a run or verification, they call the handler
// they stand in front of and, as a block starts, record its move (less the recording origin, X negated), its arc
// or the tool now in use into the verification's recorder, and wake the playback.
//
// In a verification without a machine (flag 0x2000000) they call the built-in handlers instead, set the axes
// when a move is done and wait until the playback has drawn everything, so that the drawing paces the
// simulation. Such a wait ends too when the run is stopped or the program ends.
//
// One playback records at a time: the replaced handlers are kept process-wide. Hooks go in and out while the
// run thread stands; they run on it.

#include <vector>

class CTurnVerifyRecorder;
struct MachineContext;

// The playback the hooks record for (TurnPlayback is the one): its recorder, the wake-up after a record and the
// waits that pace a verification by the drawing. The hooks know the playback by this alone, so that the
// playback, which installs them, is built over them.
class TurnHookedPlayback {
 public:
  virtual ~TurnHookedPlayback() = default;
  virtual CTurnVerifyRecorder* Recorder() const = 0;
  virtual bool Paused() const = 0;
  virtual void SignalDataReady() = 0;
  virtual void WaitForVerifyPlayback(MachineContext* context) = 0;
  virtual void WaitWhilePaused(MachineContext* context) = 0;
};

// Installs the hooks on the context for the playback; the previous handlers are kept. Nothing when installed.
void InstallTurnMotionHooks(MachineContext* context, TurnHookedPlayback* playback);
// Puts the kept handlers back.
void RemoveTurnMotionHooks();
bool TurnMotionHooksInstalled();

// The outline the recording carries for a lathe tool, as (Z, X) pairs in inches around its tip, X as the
// library has it: the tool library's outline, or none for a tool the library gives none (the reference tool,
// tool 0), which the player then moves without drawing or cutting, as the 3D cell does.
std::vector<double> TurnToolOutline(int tool);
// Records the tool (its outline the first time in a recording, X negated) and wakes the playback unless it is
// paused. The record's result.
int RecordToolChange(int tool, CTurnVerifyRecorder* recorder);
