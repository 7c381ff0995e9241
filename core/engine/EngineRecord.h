#pragma once
// EngineRecord: the interpreter and run engine of a machine context in one record: the code table, the parse
// state, the interpreter state and the parse errors of the line being read; the engine's five queues; the
// context's handler and filter tables in force; the engine flag byte; the kinds dropped while a run that starts
// at a line has not reached it; the soft limits the move check reads; and the program-flow state (labels and
// sub-program stack). One per process, made with the interpreter (core/engine/Interpreter.h); the context points to it.
//
// The queue nodes, and the ready and pending queues they travel through, belong to the machine context and the
// motion node pool (core/engine/MotionNodePool.h).

#include "core/base/BlockList.h"
#include "core/base/CommandBlock.h"
#include "core/engine/MotionNodePool.h"
#include "core/engine/SentPosition.h"
#include "core/language/InterpreterState.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

struct MachineContext;
struct EngineRecord;
struct CodeTable;
struct ParseState;
struct PtrList;
class LabelTable;
class SubProgramStack;

// Engine flag byte.
enum EngineFlag : uint8_t {
    kEngineFilteredDry = 0x1,
    kEngineCompOutputDry = 0x2,
    kEngineInputDry = 0x4,
    kEngineTextFinished = 0x8,      // a line failed or the text ended: nothing more is read
    kEngineStopHandingOut = 0x10,
    kEngineBeforeStartLine = 0x20,  // the run has a start line it has not reached yet
};

// What the move check reads of the interpreter (the engine record's copy, brought up to date after every line
// the interpreter executes):
// - the rotary radius is the part radius (M group 7, code 0) when the interpreter has set one, else 1;
// - the soft-limit mode is on, so machine flag 0x4 alone gates the limit test;
// - feed mode 1 (inverse-time) is G group 5's rotary mode: the feed is the path's distance per minute over all
//   axes; otherwise a move of the rotary axis with linear axes has its feed scaled to the whole path;
// - whether the parsed block asks for the rotary feed conversion.
struct MoveCheckSwitches {
    double rotaryRadius = 1.0;
    int softLimitMode = 1;
    int feedMode = 0;
    int rotaryFeed = 0;
};

// The run error behind the context's error record (stop code 28): code, line, column and text. A kind-49 block
// carries one made by the parser (it owns it until the block starts and hands it over to the context). The engine
// record keeps the context's, so the record holds its type: the pipeline, the parser and the tool changer make them.
struct RunErrorRecord {
    int code = 0;
    int line = 0;
    int column = 1;
    std::string text;
};

// Where a run that starts at a line must stand: the interpreter's position of the start line plus the active
// length offset. Without it the machine stays where it is.
using StartPositionFn = int (*)(EngineRecord* engine, double out[4]);

// The line seam: reads one program line (parse and execute) and appends the blocks it makes to the back of the
// input queue, in program order, so that cutter compensation sees each of them (QueueBlock would pass it by).
// Returns 0, kLineDeleted, kLineRefused, or an engine or NC error code, which ends reading with an error block.
// Without one the engine reads lines and makes only their line blocks.
using LineExecutor = int (*)(EngineRecord* engine, const char* text, int line, void* argument);

// Cutter compensation's seam in ProcessInput: it takes every block of the input queue and appends blocks to the
// compensation output queue or keeps them (CompPipelineStep, set by AttachEngine). Null: blocks pass straight
// through. A nonzero result is an error whose error block could not be made.
using CompensationStep = int (*)(EngineRecord* engine, CommandBlock* block);

struct EngineRecord {
    EngineRecord();
    ~EngineRecord();
    EngineRecord(const EngineRecord&) = delete;
    EngineRecord& operator=(const EngineRecord&) = delete;

    MachineContext* context = nullptr;
    CodeTable* codeTable = nullptr;          // the controller's code-definition table
    ParseState* parseState = nullptr;
    InterpreterState* interpreter = nullptr;
    PtrList* errors = nullptr;               // ParseError records of the line being read
    BlockList input{};                       // the executor appends the blocks of a line here
    BlockList compHolding{};
    BlockList compOutput{};
    BlockList filtered{};
    BlockList output{};
    BlockHandler* handlers = nullptr;        // the context's handler table in force
    BlockFilter* filters = nullptr;          // the context's filter table in force
    uint8_t flags = 0;                       // EngineFlag bits
    std::bitset<72> dropWhileStarting;       // kinds kept from the controller before the start line
    double softLimits[4][2] = {};            // per axis {negative, positive}

    // Program flow: the interpreter's flow record when there is one, else the engine's own.
    ProgramFlowRecord ownFlow;
    ProgramFlowRecord* flow = &ownFlow;
    std::unique_ptr<LabelTable> labels;
    std::unique_ptr<SubProgramStack> stack;

    // Seams of the parts that plug into the engine.
    LineExecutor executor = nullptr;
    void* executorArgument = nullptr;
    CompensationStep compensation = nullptr;
    int startLineSetUp = 0;               // StartAtLine ran once for this run
    int lowPoolSkips = 0;                 // the low-pool guard's counter
    int lowPoolWarned = 0;
    int queueing = 0;                     // inside QueueBlock (the move check splits rapids by it)
    StartPositionFn startPosition = nullptr;
    MoveCheckSwitches switches;
    SentPosition sent;                    // what the controller was last sent, for the small-change check
    uint64_t progress = 0;                // grows with every block the engine moves on (EngineProgress)
    // A block started in this run step: the run listeners hear of it at the step's end. Only the run thread
    // reads or writes it, so it costs no locked instruction, as a bit of the context's shared flag word would
    // twice for every block.
    bool blockStarted = false;

    std::unique_ptr<RunErrorRecord> lastError;   // the record behind the context's error record
};

// What the move check reads of the interpreter: the engine's own record. Here with the record, so that the checks
// that read it (the travel limits, the arc batch, the move check of the handler table) need nothing above it.
inline MoveCheckSwitches& EngineSwitches(EngineRecord* engine) { return engine->switches; }
