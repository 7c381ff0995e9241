#pragma once
// EngineRecord: the run engine's own record: its queues, its handler and filter tables, its flag byte, the
// kinds dropped while a run that starts at a line has not reached it, the soft limits the move check reads, and
// the program-flow state (labels and sub-program stack). One per interpreter.

#include "core/BlockList.h"
#include "core/CommandBlock.h"
#include "core/InterpreterState.h"

#include <bitset>
#include <cstdint>
#include <memory>

struct MachineContext;
struct EngineRecord;
struct RunErrorRecord;
class LabelTable;
class SubProgramStack;

// Engine flag byte.
enum EngineFlag : uint8_t {
    kEngineFilteredDry = 0x1,
    kEngineCompOutputDry = 0x2,
    kEngineInputDry = 0x4,
    kEngineTextFinished = 0x8,
    kEngineStopHandingOut = 0x10,
    kEngineBeforeStartLine = 0x20,
};

// Bits of QueueNode::flags.
constexpr int32_t kNodeMotion = 0x1;      // counted in motions in flight
constexpr int32_t kNodePause = 0x4;       // pause before dispatching it
constexpr int32_t kNodeExclusive = 0x20;  // drain the pipeline behind it

// A queue node carries one block from the output queue through the ready and pending queues to completion.
struct QueueNode : BlockLink {
    CommandBlock* block = nullptr;
    int32_t flags = 0;
    BlockHandler handler = nullptr;   // cleared by a handler that needs no further phases
    int32_t stopCode = 0;             // nonzero: the node ends the run when it starts
    void* controllerData = nullptr;
    bool inUse = false;
    int64_t deadline = 0;             // the handlers' own time mark (dwell, spindle delay)
    int32_t shown = -1;               // the handlers' last shown count
};
constexpr int kQueueNodeCount = 64;

// What the move check reads of the interpreter: the rotary radius (the part radius), the soft-limit mode and
// the feed mode (1: inverse time), and whether the parsed block asks for the rotary feed conversion.
struct MoveCheckSwitches {
    double rotaryRadius = 1.0;
    int softLimitMode = 1;
    int feedMode = 0;
    int rotaryFeed = 0;
};

// Where a run that starts at a line must stand: the interpreter's position of the start line plus the active
// length offset. Filled by the interpreter; without it the machine stays where it is.
using StartPositionFn = int (*)(EngineRecord* engine, double out[4]);

// A filter turns a block at queue time into another block, or into none (it then frees the block itself).
// Returning the block itself leaves it unfiltered.
using BlockFilter = CommandBlock* (*)(EngineRecord* engine, CommandBlock* block);

// The executor's seam: it reads the parsed line and appends the blocks the line makes to the back of the input
// queue, in program order, so that cutter compensation sees each of them (QueueBlock would pass it by).
// Returns 0 or an engine or NC error code; a nonzero code ends reading with an error block. Set by whoever
// builds the executor.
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
    InterpreterState* interpreter = nullptr;
    BlockList input{};
    BlockList compHolding{};
    BlockList compOutput{};
    BlockList filtered{};
    BlockList output{};
    BlockHandler* handlers = nullptr;     // kBlockKindCount entries (the context's copy)
    BlockFilter filters[kBlockKindCount] = {};
    uint8_t flags = 0;                    // EngineFlag bits
    std::bitset<72> dropWhileStarting;    // kinds kept from the controller before the start line
    double softLimits[4][2] = {};         // per axis {negative, positive}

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
    StartPositionFn startPosition = nullptr;
    MoveCheckSwitches switches;

    // The queue nodes and the node of the block being executed.
    QueueNode nodes[kQueueNodeCount];
    BlockList ready{};
    BlockList pending{};
    QueueNode* current = nullptr;
    QueueNode* lastNode = nullptr;
    std::unique_ptr<RunErrorRecord> lastError;   // the record behind the context's error record
};
