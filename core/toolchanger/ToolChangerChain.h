#pragma once
// How the tool changer joins the machine context: its entries in front of ten controller hook slots (the
// previous entry of each is kept and called), and its take-over of the M6 code hook the controller
// registered (which then serves as the manual tool change). Used by core/toolchanger/ToolChanger.cpp.

#include "core/context/MachineContext.h"

// Forgets the chained entries and the warning count (a new set-up starts here).
void ResetAtcChain();
// Puts a copy of the context's hook table with the tool changer's entries in its place.
void ChainAtcHooks(MachineContext* context);
// The context's hook table before the chaining (null when nothing is chained).
const ControllerHooks* PreviousAtcHooks();

// Makes AtcM6Hook the M6 hook (1, 9); the function that was there becomes the manual tool change.
void TakeOverM6Hook(MachineContext* context);
CodeHookFunction ManualM6Hook();

// The close hook's part: the state leaves the context and is freed.
void FreeAtcState(MachineContext* context);
// The application's exit after the last warning about an unsafe state.
void RequestAtcExit();
