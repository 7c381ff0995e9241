#pragma once
// Brings the interpreter and the engine into step with the machine at the start of a run. Apart from the
// interpreter's creation (core/engine/Interpreter.h), which stands on the whole engine: the start of a run
// (core/engine/EngineRun.h) calls it, and it needs nothing but the engine record, cutter compensation and the program
// flow.

struct EngineRecord;

// The engine's part (the context's tables in force, a fresh flag byte, the soft limits and the program flow), then
// the interpreter's. An engine without an interpreter state gets only the engine's part.
void ResetInterpreter(EngineRecord& engine);

// The move check's switches follow the interpreter, after every line it executes and at the start of a run: the
// rotary radius is the part radius (1 until one is set), feed mode 1 (inverse time) is G group 5's rotary mode,
// and a move of the rotary axis always has its feed converted.
void FollowMoveCheckSwitches(EngineRecord& engine);
