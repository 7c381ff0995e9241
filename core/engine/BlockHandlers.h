#pragma once
// The block handler table: for each block kind the handler the engine calls at the points of the block's life
// (phases 1 start, 2 poll, 3 done, 4 prepare, 5 dispatch, 6 queue time with the engine record, 7 release of a
// kind-42 block, 8 node freed). Each context works on its own copy; controllers replace entries. The move check
// of phase 6 reads the interpreter's switches in the engine record (EngineSwitches, core/engine/EngineRecord.h).

#include "core/base/CommandBlock.h"
#include "core/context/MachineContext.h"

#include <cstdint>

struct EngineRecord;
struct MachineContext;


// The built-in tables, which a controller copies into its context before it replaces entries (SetBlockHandler,
// SetBlockFilter in core/context/MachineContext.h). The filters: kinds 5 and 6 the arc expansion, 22 and 60 rapids,
// 50 the canned cycles, 21 the skip move's nested feed move.
BlockHandlerTable BuiltInBlockHandlers();
BlockFilterTable BuiltInBlockFilters();
// A program build's own entries of the built-in tables (the lathes' cycles and tool change): every table
// BuiltInBlockHandlers and BuiltInBlockFilters give from then on carries them (null puts the core's entry back).
// Called at start-up, before a machine context is set up. CallDefaultBlockHandler keeps the core's entries.
void SetBuildBlockHandler(int kind, BlockHandler handler);
void SetBuildBlockFilter(int kind, BlockFilter filter);
// The handler of a kind in the engine's table in force (the built-in one without an engine); null above 66.
BlockHandler GetBlockHandler(EngineRecord* engine, int kind);
int CallDefaultBlockHandler(void* context, BlockLink* node, int phase);
int IsInputValid(MachineContext* context, int input);
int IsOutputValid(MachineContext* context, int output);

// Seams of what later parts bring; each null by default (the kind then does nothing beyond its built-in
// phases).
struct HandlerSeams {
    BlockHandler runLog = nullptr;       // kind 31 (null: RunLogBlockHandler)
    BlockHandler reference = nullptr;    // kinds 32, 33 (beyond phase 4)
    BlockHandler chain = nullptr;        // kind 20 (null: ChainBlockHandler)
    BlockHandler sound = nullptr;        // kind 66 (null: SoundBlockHandler)
    // The 3D channel: a text command with its value ("SETRENDER" 0/1; null: the installed cell model's
    // SetRendering), and the rebuild of the tool model.
    void (*render3D)(MachineContext* context, const char* command, int value) = nullptr;
    void (*rebuildToolModel)(MachineContext* context, int tool) = nullptr;
    // Whether a tool changer runs the tool changes (its state exists whether it is active or not; null: the
    // state alone decides).
    bool (*toolChangerActive)(MachineContext* context) = nullptr;
};
HandlerSeams& Seams();
