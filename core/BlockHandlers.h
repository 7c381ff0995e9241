#pragma once
// The block handler table: for each block kind the handler the engine calls at the points of the block's life
// (phases 1 start, 2 poll, 3 done, 4 prepare, 5 dispatch, 6 queue time with the engine record, 7 release of a
// kind-42 block, 8 node freed). Each context works on its own copy; controllers replace entries.
//
// Switches the move check reads from the interpreter, until the interpreter supplies them:
// - the rotary radius is the part radius (M group 7, code 0) when the interpreter has set one, else 1;
// - the soft-limit mode is on, so machine flag 0x4 alone gates the limit test;
// - feed mode 1 (inverse-time, G group 5) takes the feed as the path's distance per minute over all axes.

#include "core/CommandBlock.h"
#include "core/MachineContext.h"

#include <cstdint>

struct EngineRecord;
struct MoveCheckSwitches;
struct MachineContext;


BlockHandler* CopyBlockHandlerTable();   // a heap copy of the built-in table (delete[] it)
BlockHandler GetBlockHandler(EngineRecord* engine, int kind);
// Replaces the handler of a kind in the context's copy of the table (made on first use), which its engine
// reads; the handler that was there before comes back (null for a kind outside 0..66, nothing changed).
BlockHandler SetBlockHandler(MachineContext* context, int kind, BlockHandler handler);
int CallDefaultBlockHandler(void* context, BlockLink* node, int phase);
int IsInputValid(MachineContext* context, int input);
int IsOutputValid(MachineContext* context, int output);
void InstallBuiltInFilters(EngineRecord* engine);

// What the move check reads of the interpreter (see above); the engine's own record.
MoveCheckSwitches& EngineSwitches(EngineRecord* engine);

// Seams of what later parts bring; each null by default (the kind then does nothing beyond its built-in
// phases).
struct HandlerSeams {
    BlockHandler runLog = nullptr;       // kind 31
    BlockHandler reference = nullptr;    // kinds 32, 33 (beyond phase 4)
    BlockHandler chain = nullptr;        // kind 20 (null: ChainBlockHandler)
    BlockHandler sound = nullptr;        // kind 66 (null: SoundBlockHandler)
    BlockHandler toolChange = nullptr;   // kind 57
    // The 3D channel: a text command with its value ("SETRENDER" 0/1), and the rebuild of the tool model.
    void (*render3D)(MachineContext* context, const char* command, int value) = nullptr;
    void (*rebuildToolModel)(MachineContext* context, int tool) = nullptr;
};
HandlerSeams& Seams();
