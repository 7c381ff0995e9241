#pragma once
// CommandBlock: what the interpreter decides to do, as a fixed-size record with a kind code (1 to 66) and the
// data of that kind. Blocks come only from the BlockPool (core/base/BlockPool.h) and travel through BlockLists
// (core/base/BlockList.h); queue nodes share their two link fields (BlockLink).

#include "core/base/AxisVector.h"

#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <new>
#include <type_traits>

constexpr int kBlockTextSize = 128;  // texts carried by blocks: up to 127 characters and the terminator
constexpr int kBlockKindCount = 67;  // kinds 0 .. 66 (handler and filter tables have one entry per kind)

enum BlockKind : int32_t {
    BlockEndOfText = 1,
    BlockOffset = 2,            // G92 offsets without motion
    BlockFeedMove = 3,
    BlockRapidMove = 4,
    BlockArcCw = 5,
    BlockArcCcw = 6,
    BlockDwell = 7,
    BlockSpindleSpeed = 8,
    BlockGoto = 9,
    BlockSubCall = 10,          // M98
    BlockSubReturn = 11,        // M99
    BlockProgramEnd = 12,
    BlockProgramStop = 13,      // M0, M1
    BlockOutputOn = 14,
    BlockOutputOff = 15,
    BlockSpindleWait = 16,
    BlockStartLineReached = 17,
    BlockOutputSyncOn = 18,
    BlockOutputSyncOff = 19,
    BlockChain = 20,
    BlockSkipMove = 21,
    BlockMachineRapid = 22,
    BlockCoordSystem = 23,
    BlockInputWaitOn = 25,
    BlockInputWaitOff = 26,
    BlockUnits = 27,
    BlockLengthOffsetPlus = 28,
    BlockLengthOffsetMinus = 29,
    BlockLengthOffsetVector = 30,
    BlockRunLog = 31,
    BlockReference = 32,
    BlockReference2 = 33,
    BlockCompLeft = 35,
    BlockCompRight = 36,
    BlockCompMove = 37,
    BlockCompLead = 38,
    BlockText = 41,
    BlockCallback = 42,
    BlockSequence = 43,
    BlockMessage = 44,
    BlockError = 45,
    BlockLine = 46,
    BlockMode = 47,
    BlockErrorRecord = 49,
    BlockCycle = 50,
    BlockCompMode = 51,
    BlockCompFlush = 52,
    BlockDrain = 53,
    BlockBarrier = 54,
    BlockLimitOverride = 55,
    BlockMark = 56,
    BlockToolChange = 57,
    BlockCapability = 59,
    BlockMoveTo = 60,
    BlockTool = 61,
    BlockInputBranch = 62,
    BlockOption = 63,           // G10
    BlockPausePoint = 64,
    BlockFeedOverride = 65,
    BlockSound = 66,
};

// Bits of CommandBlock::flags.
constexpr uint32_t kBlockFlagAxisMask = 0xF;     // moves: the axes the block moves
constexpr uint32_t kBlockFlagRefMessage = 0x4;   // message blocks of the reference task
constexpr uint32_t kBlockFlagThreading = 0x10;   // kind-3 feed moves of a threading pass
constexpr uint32_t kBlockFlagArcSegment = 0x20;  // kind-3 feed moves that an arc was broken into
constexpr uint32_t kBlockFlagArcEnd = 0x40;      // the last of them: it goes exactly to the arc's end point

// Bits of MessageData::flags.
constexpr int32_t kMessageStopOnWarning = 0x1;   // stops the run when warnings are treated as errors
constexpr int32_t kMessageWait = 0x2;            // waits for the operator
constexpr int32_t kMessageKeep = 0x4;            // the text stays shown

// The two link fields shared by blocks and the engine's queue nodes.
struct BlockLink {
    BlockLink* next;
    BlockLink* previous;
};

struct CommandBlock;
struct EngineRecord;

// A block handler: (context, queue node, phase) -> result. Phase 6 passes (engine record, block); phase 7, the
// release of a kind-42 block from FreeBlock, passes (null, block).
using BlockHandler = int (*)(void* context, BlockLink* item, int phase);
// A sequence step function: (engine record, queue node) produces the next blocks; FreeBlock calls it once with
// (null, block) so it can free its data record.
using SequenceStep = int (*)(void* engine, BlockLink* item);
// A block filter turns a block at queue time into another block, or into none (it then frees the block
// itself). Returning the block itself leaves it unfiltered.
using BlockFilter = CommandBlock* (*)(EngineRecord* engine, CommandBlock* block);
using BlockHandlerTable = std::array<BlockHandler, kBlockKindCount>;
using BlockFilterTable = std::array<BlockFilter, kBlockKindCount>;

// --- Data of each kind (fields in the order the kinds carry them) ---

struct OffsetData {            // 2
    AxisVector target;         // kind forced to absolute; the G92 offset of the masked axes
    double start[kMaxAxes];
    double activeOffset[kMaxAxes];
};
struct FeedMoveData {          // 3
    AxisVector target;
    double feed;
    double start[kMaxAxes];
};
struct MoveData {              // 4, 22 (target kind machine)
    AxisVector target;
    double start[kMaxAxes];
};
struct ArcData {               // 5, 6
    double start[kMaxAxes];
    AxisVector target;
    AxisVector centre;         // centre kind: absolute, or incremental from the start
    int32_t plane;             // 0 XY, 1 ZX, 2 YZ
    int32_t segmentFlag;       // 1: break the arc into straight segments
    double resolution;         // arc resolution: degrees per segment, or (negative) segment length
    double feed;
    double stepAngle;          // radians, negative for clockwise (set when the arc is prepared)
    double sweep;              // radians (set when the arc is prepared)
};
struct DwellData { int32_t milliseconds; };                          // 7
struct SpindleSpeedData { double speed; };                           // 8
struct GotoData { int32_t label; };                                  // 9
struct SubCallData { int32_t returnLine, program, repeat; };         // 10
struct ProgramEndData { int32_t line, repeat; };                     // 12
struct ProgramStopData { int32_t sync; };                            // 13
struct OutputData { int32_t output; };                               // 14, 15
struct SpindleWaitData { int32_t on; };                              // 16
struct ChainData {             // 20
    int32_t line;
    int32_t serialMode;
    int32_t word1, word2;
    int32_t port;
    char* nameBuffer;          // 260 characters, owned by the chain handler (allocated in phase 4, freed in 8)
    char watchPath[260];
    int32_t nameComplete;
    int32_t chainStarted;
    int32_t chainStatus;
};
struct SkipMoveData {          // 21
    AxisVector target;
    double start[kMaxAxes];
    double feed;
    int32_t input, state, gotoFlag, label;
    CommandBlock* nested;      // owned: freed with the block
};
struct CoordSystemData { int32_t system; double activeOffset[kMaxAxes]; };   // 23
struct InputWaitData { int32_t input; };                                     // 25, 26
struct UnitsData { int32_t metric; };                                        // 27
struct LengthOffsetData {      // 28, 29
    int32_t mode;              // 3 cancels
    int32_t reg;
    uint8_t axisMask;
    double offset[kMaxAxes];
};
struct LengthOffsetVectorData { double offset[kMaxAxes]; };                  // 30
struct RunLogData { char text[kBlockTextSize]; int32_t value; };             // 31
struct ReferenceData {         // 32, 33
    int32_t mode;
    AxisVector target;
    double position[kMaxAxes];
    uint8_t flag;
    double tolerance;
};
struct CompData { AxisVector vector; int32_t a, b, c; };                     // 35, 36
struct CompMoveData { AxisVector target; double value, feed; int32_t flag; };// 37
struct CompLeadData {          // 38
    int32_t a, b;
    int32_t hasVector;
    AxisVector vector;
    double position[kMaxAxes];
};
struct TextData { char text[kBlockTextSize]; };                              // 41
struct CallbackData { BlockHandler function; void* argument; };              // 42
// 43. The built-in sequences (arc expansion, canned cycles, manual tool change) keep their record in the block
// itself, so that no sequence allocates; data then points into record.
constexpr size_t kSequenceRecordSize = 272;
struct SequenceData {
    int32_t flags;             // step counter; -1 when the sequence is done
    void* data;
    SequenceStep step;
    alignas(8) unsigned char record[kSequenceRecordSize];
};
struct MessageData {           // 44
    int32_t flags;             // kMessage* bits
    char text[kBlockTextSize];
    int32_t value;
    int32_t extra;
};
struct ErrorData {             // 45
    CommandBlock* nested;      // owned: freed with the block
    int32_t code;
    char text[kBlockTextSize];
};
struct LineData { char text[kBlockTextSize]; int32_t line, value, extra; };  // 46
struct ModeData { int32_t value; };                                          // 47, 51, 56
struct ErrorRecordData {       // 49
    void* record;              // prepared message record (RunErrorRecord), owned while release is set
    void (*release)(void* record);   // frees the record (FreeBlock, phase 8); cleared when handed over
    int32_t code;
    char text[kBlockTextSize];
};
struct CycleData {             // 50
    int32_t cycle;
    int32_t repeat;
    AxisVector position;
    double rPlane[kMaxAxes];
    int32_t returnFlag;
    double feed;
    int32_t step;              // expansion state
    int32_t repetition;
    int32_t peckOrSpindle;
};
struct SwitchData { int32_t on; };                                           // 55, 59, 65
struct MoveToData { AxisVector target; double start[kMaxAxes]; double feed; };// 60
struct ToolData { int32_t tool; };                                           // 61
struct InputBranchData { int32_t label, input, invert; };                    // 62
struct OptionData { int32_t l, hGiven, pGiven, rGiven, h, p; double r; };    // 63
struct SoundData {             // 66
    int32_t sound;             // option flags: 1 S, 2 W, 4 L, 16 D, 32 CD track
    char file[kBlockTextSize];
    int32_t number;            // of the L or D option
    int32_t track;             // after "CD:"
};

static_assert(sizeof(SequenceData) <= sizeof(ChainData), "a sequence record must not make every block larger");

struct CommandBlock : BlockLink {
    int32_t kind;
    uint32_t flags;            // kBlockFlag* bits
    int32_t sourceLine;        // the program line (0-based) + 1 the block was made from; 0: not known
    union {                    // the member named by kind; all zero when taken from the pool
        OffsetData offset;
        FeedMoveData feedMove;
        MoveData move;
        ArcData arc;
        DwellData dwell;
        SpindleSpeedData spindleSpeed;
        GotoData jump;
        SubCallData subCall;
        ProgramEndData programEnd;
        ProgramStopData programStop;
        OutputData output;
        SpindleWaitData spindleWait;
        ChainData chain;
        SkipMoveData skipMove;
        CoordSystemData coordSystem;
        InputWaitData inputWait;
        UnitsData units;
        LengthOffsetData lengthOffset;
        LengthOffsetVectorData lengthOffsetVector;
        RunLogData runLog;
        ReferenceData reference;
        CompData comp;
        CompMoveData compMove;
        CompLeadData compLead;
        TextData text;
        CallbackData callback;
        SequenceData sequence;
        MessageData message;
        ErrorData error;
        LineData line;
        ModeData mode;
        ErrorRecordData errorRecord;
        CycleData cycle;
        SwitchData onOff;
        MoveToData moveTo;
        ToolData tool;
        InputBranchData inputBranch;
        OptionData option;
        SoundData sound;
    };
};

inline CommandBlock* AsBlock(BlockLink* link) { return static_cast<CommandBlock*>(link); }

// The record of a built-in sequence inside its block (a zeroed T), pointed to by the block's data.
template <class T>
T* MakeSequenceRecord(CommandBlock* sequence)
{
    static_assert(sizeof(T) <= kSequenceRecordSize && alignof(T) <= 8, "the record must fit the sequence block");
    static_assert(std::is_trivially_destructible_v<T>, "the block is freed without destroying its record");
    T* record = new (sequence->sequence.record) T{};
    sequence->sequence.data = record;
    return record;
}

// --- Constructors: each takes a block from the pool (null when all 128 are in use) and fills its data.
// Texts are copied and cut to 127 characters; a null text is empty. Null vectors and positions read as zero.

CommandBlock* NewOffsetBlock(const AxisVector* target, const double start[kMaxAxes],
                             const double activeOffset[kMaxAxes]);
CommandBlock* NewFeedMoveBlock(const AxisVector* target, double feed, const double start[kMaxAxes]);
CommandBlock* NewRapidMoveBlock(const AxisVector* target, const double start[kMaxAxes]);
CommandBlock* NewArcBlock(int kind, const AxisVector* target, const AxisVector* centre, int plane,
                          double resolution, double feed, const double start[kMaxAxes], int segmentFlag);
CommandBlock* NewDwellBlock(int milliseconds);
CommandBlock* NewSpindleSpeedBlock(double speed);
CommandBlock* NewGotoBlock(int label);
CommandBlock* NewSubCallBlock(int returnLine, int program, int repeat);
CommandBlock* NewProgramEndBlock(int line, int repeat);
CommandBlock* NewOutputBlock(int kind, int output);                 // kind 14 on, 15 off
CommandBlock* NewSpindleWaitBlock(int on);
CommandBlock* NewOutputSyncBlock(int on);                           // kind 18 for on, 19 for off
CommandBlock* NewChainBlock(int line);
CommandBlock* NewSkipMoveBlock(const AxisVector* target, const double start[kMaxAxes], double feed, int input,
                               int state, int gotoFlag, int label);
CommandBlock* NewMachineRapidBlock(const AxisVector* target, const double start[kMaxAxes]);
CommandBlock* NewCoordSystemBlock(int system, const double activeOffset[kMaxAxes]);
CommandBlock* NewInputWaitBlock(int kind, int input);               // kind 25 on, 26 off
CommandBlock* NewUnitsBlock(int metric);
CommandBlock* NewLengthOffsetBlock(int kind, int mode, int reg, unsigned axisMask, const double offset[kMaxAxes]);
CommandBlock* NewLengthOffsetVectorBlock(const double offset[kMaxAxes]);
CommandBlock* NewRunLogBlock(const char* text, int value);
CommandBlock* NewReferenceBlock(int mode, const AxisVector* target, const double position[kMaxAxes], int flag,
                                double tolerance);
CommandBlock* NewCompBlock(int kind, const AxisVector* vector, int a, int b, int c);   // kind 35 left, 36 right
CommandBlock* NewCompMoveBlock(const AxisVector* target, double value, double feed, int flag);
CommandBlock* NewCompLeadBlock(int a, int b, const AxisVector* vector, const double position[kMaxAxes]);
CommandBlock* NewTextBlock(const char* text);
CommandBlock* NewCallbackBlock(BlockHandler function, void* argument);
CommandBlock* NewSequenceBlock(int flags, void* data, SequenceStep step);
CommandBlock* NewMessageBlock(int flags, const char* text, int value, int extra = 0);
CommandBlock* NewErrorBlock(CommandBlock* nested, int code, const char* text);   // takes ownership of nested
CommandBlock* NewLineBlock(const char* text, int line, int value, int extra = 0);
CommandBlock* NewModeBlock(int value);
CommandBlock* NewErrorRecordBlock(void* record, int code, const char* text);
CommandBlock* NewCycleBlock(int cycle, int repeat, const AxisVector* position, const double rPlane[kMaxAxes],
                            int returnFlag, double feed);
CommandBlock* NewCompModeBlock(int mode);
CommandBlock* NewLimitOverrideBlock(int on);
CommandBlock* NewMarkBlock(int value);
CommandBlock* NewCapabilityBlock(int on);
CommandBlock* NewMoveToBlock(const AxisVector* target, const double start[kMaxAxes], double feed);
CommandBlock* NewToolBlock(int tool);
CommandBlock* NewInputBranchBlock(int label, int input, int invert);
CommandBlock* NewOptionBlock(int l, int hGiven, int pGiven, int rGiven, int h, int p, double r);
CommandBlock* NewFeedOverrideBlock(int on);
CommandBlock* NewSoundBlock(int sound, const char* file);

// --- What the engine reads of any block (null or 0 for kinds that have no such value) ---

AxisVector* GetBlockEndPoint(CommandBlock* block);    // kinds 2-6, 21, 22, 32, 60
double* GetBlockStartPoint(CommandBlock* block);      // the same kinds
double GetBlockFeed(const CommandBlock* block);       // kinds 3, 5, 6, 21, 37, 60
// Direction at the end (start) of the move in the plane of axes a and b, written into values[a] and values[b]:
// straight moves the unit vector from start to end, arcs the radius vector turned the way the tool moves.
// False (values untouched) for kinds without a path.
bool GetBlockEndTangent(const CommandBlock* block, double values[kMaxAxes], int axisA, int axisB);
bool GetBlockStartTangent(const CommandBlock* block, double values[kMaxAxes], int axisA, int axisB);
double GetBlockLength(const CommandBlock* block);     // kinds 3-6 and 32 with a target naming an axis
// Minutes the block takes: dwells their time, moves length / feed (the block's own feed, else the default);
// a feed of 0 or less, or a length within the tolerance, gives 0. The length goes to *length when given.
double GetBlockMinutes(const CommandBlock* block, double defaultFeed, double* length = nullptr);
// The length of a straight move over the axes its end names.
inline double StraightMoveLength(const AxisVector& end, const double* start)
{
    const unsigned mask = end.mask & 0xF;
    double sum = 0;
    for (int i = 0; i < kMaxAxes; ++i) {
        if (!(mask & (1u << i))) continue;
        const double d = end.values[i] - start[i];
        sum += d * d;
    }
    return std::sqrt(sum);
}
// GetBlockMinutes of a feed move (kind 3): no time for a move within the tolerance or without a feed.
inline double FeedMoveMinutes(const AxisVector& end, const double* start, double feed, double tolerance, double* length)
{
    const double len = StraightMoveLength(end, start);
    if (length) *length = len;
    return len <= tolerance || !(feed > 0) ? 0 : len / feed;
}
