#pragma once
// The interpreter of a machine context: its code table, parse state, interpreter state, parse error list and
// the run engine's queues, all in the one engine record (core/engine/EngineRecord.h). One record per process, made when
// the machine context is set up, brought into step with the machine at every run start (ResetInterpreter,
// core/engine/InterpreterReset.h), freed at shut-down.
#include "core/engine/EngineRecord.h"

struct MachineContext;

// The process-wide interpreter and engine record.
EngineRecord* GetInterpreter();

// Builds the interpreter of the context: the code table named by the context, the parse state, the interpreter
// state with its tool tables and the error list; attaches the engine to the context (the context's tables, the
// program flow), makes it read lines through InterpretProgramLine and installs the executor's services.
// 1, or 0 on any failure (nothing is left half made).
int CreateInterpreter(MachineContext* context);
void FreeInterpreter(MachineContext* context);

// The engine's line seam: parses the line (every failing word recorded), and executes it into the input queue.
// A parse failure queues a kind-49 block carrying the first error's record (line and column) and returns
// kLineRefused; a line with its block-delete mark returns kLineDeleted; otherwise the executor's result.
int InterpretProgramLine(EngineRecord* engine, const char* text, int line, void* argument);

// Registers the core's layers as the context's extension points: the interpreter with its engine, the
// interpreter position, the motion node pool, the block pool and the program text. The application calls it
// once before the machine context is set up.
void RegisterInterpreterExtensions();
