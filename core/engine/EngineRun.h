#pragma once
// The engine around a run: set up for a machine context, started and ended with each run. Above the pipeline
// (core/engine/BlockPipeline.h) and the handler tables, which it installs: the built-in tables of a context whose
// controller installed none, the verification's tables for a verification's run (core/engine/VerifySwap.h), the
// interpreter brought into step with the machine (core/engine/InterpreterReset.h).

struct EngineRecord;
struct MachineContext;

// Sets the engine up for a context: the context's engine pointer, the context's handler and filter tables (the
// built-in ones when the controller installed none), the drop set and the program flow.
void AttachEngine(EngineRecord* engine, MachineContext* context);

int RunStart(MachineContext* context);
void EndRun(MachineContext* context);

// The tool changer's check before a run (null: none fitted). 0 refuses the run.
using RunCheckFn = int (*)(MachineContext* context);
void SetToolChangerRunCheck(RunCheckFn check);
