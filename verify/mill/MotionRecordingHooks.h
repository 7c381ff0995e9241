#pragma once
// Recording of the moves a run executes: hooks put in front of the engine's
// handlers of the motion blocks (kinds 3 and 4 moves, 5 and 6 arcs, 28 to 30
// and 61 tool changes, 60 moves whose end is known only afterwards) call the
// handler they replaced and, as a block starts, append its move or the current
// tool to the verification window's recorder and wake the playback.
//
// Points are recorded relative to the recording origin: the program origin
// (the context's active offset) with the current tool's length offset taken
// off Z, except in a verification without a machine; every recorded Z loses
// the tool's length offset once more there, so it is the tool tip's height
// above program zero.
//
// In a verification without a machine (flag 0x2000000) the hooks call the
// built-in handlers instead, set the axes when a move is done, wait until the
// playback has drawn it and pace straight moves by the playback speed.
//
// One window records at a time: the replaced handlers are kept process-wide.
// Hook and unhook run while the run thread stands; the hooks run on it.

#include "verify/mill/CVerifyPlayer.h"

class CVerifyWindow;
class CVerifyRecorder;

// Installs the hooks on the global machine context for a run that the window
// records, and prepares its recorder: origin, start position, an emptied
// stream with the current tool, a replay. 0 when the recorder could not be
// emptied (its writes then fail, and with them the run's first move). Does
// nothing (1) while the hooks are installed already.
int HookMotionHandlers(CVerifyWindow* window);
// Puts the replaced handlers back and, after a machine run, the start
// position the settings had before it.
void UnhookMotionHandlers(CVerifyWindow* window);
bool MotionHandlersHooked();

// The tool record of tool n of the active tool library: its diameter, the
// shaft height plus its height as length (0.125 and 0.5 when it has no type),
// the shape and tip angle of its type (ball 1, bull nose 2 with its first
// extra value as corner radius, drill 3 at 30 degrees, else flat at 90).
VerifyTool RecordedTool(int tool);
// Records tool n of the active tool library (diameter 0.125 and length 0.5
// when it has no type) and wakes the playback of the recorder's window. The
// record's result: 0 when it could not be written.
int RecordCurrentTool(int tool, CVerifyRecorder* recorder);
