#pragma once
// CompState: what cutter-radius compensation keeps between blocks while it offsets the programmed path in the
// block pipeline (core/engine/CutterCompensation.h): the pipeline's mode, the compensation plane, the D register, where
// the compensated path stands, and a ring of three segment records (at most one held back, the previous one and
// the current one). It lives in the interpreter state and is cleared with it.

#include "core/base/BlockList.h"
#include "core/base/CommandBlock.h"
#include "core/base/GeomLib.h"
#include "core/language/ArcSettings.h"

#include <array>
#include <cstdint>

// Modes of the pipeline (CompState::mode).
enum CompMode : int32_t {
    kCompOff = 0,
    kCompLeft = 1,         // G41: the tool runs left of the direction of travel
    kCompRight = 2,        // G42
    kCompCancelling = 3,   // G40 seen: the next motion departs from the offset path
    kCompSuspended = 4,    // blocks pass untouched until a mode block or a start block
};

// Bits of CompSegment::flags.
constexpr uint32_t kSegZeroStartOffset = 0x1;   // the start offset value is 0
constexpr uint32_t kSegZeroEndOffset = 0x2;     // the end offset value is 0
constexpr uint32_t kSegAfterDropped = 0x4;      // follows a segment dropped for overcutting
constexpr uint32_t kSegOffPlane = 0x8;          // the move names no axis of the plane

// One motion block in the plane with the moves compensation adds around it. Taken zeroed from the ring.
struct CompSegment {
    CompSegment* next = nullptr;        // links in the held list
    CompSegment* previous = nullptr;
    CommandBlock* block = nullptr;      // kinds 3 to 6; null: the slot is free
    BlockList own{};                    // the motion block and the moves added before or after it
    BlockList preceding{};              // blocks held since the previous motion; once the segment is held, the
                                        // blocks that follow it, released after its own
    int32_t line = 0;                   // a straight move
    int32_t degenerate = 0;             // the offset arc does not exist, or meets no neighbour
    int32_t left = 0;                   // the offset lies left of the travel
    int32_t resolved = 0;               // its end point is fixed
    int32_t closed = 0;                 // it ends the compensated path; never dropped
    Vec2 offsetStart{};                 // start of the offset path
    Vec2 startOffset{};                 // offset vector at the start
    double startOffsetValue = 0;
    Vec2 offsetEnd{};                   // end of the offset path
    Vec2 endOffset{};                   // offset vector at the end
    double endOffsetValue = 0;
    double radius = 0;                  // arcs: distance of the programmed end from the centre
    double offsetRadius = 0;            // arcs: distance of the offset end from the centre
    Vec2 centre{};                      // arcs: absolute centre
    Vec2 entry{}, exit{};               // unit directions of the offset path at start and end
    Vec2 programmedEntry{}, programmedExit{};   // unit tangents of the programmed move
    int32_t previousMode = 0, mode = 0;
    uint32_t flags = 0;                 // kSeg* bits
};

struct CompState {
    int32_t mode = kCompOff;            // CompMode
    int32_t plane = 0;                  // 0 XY, 1 ZX, 2 YZ
    int32_t dNumber = 0;                // register whose value is the offset (InterpOffsetValue)
    int32_t firstAxis = 0, secondAxis = 1;
    uint8_t planeMask = 0x3;
    double offsetDirection[kMaxAxes] = {};  // plane axes: the direction the next end offset is formed from
    double position[kMaxAxes] = {};     // where the compensated path stands (machine coordinates)
    int32_t startVectorGiven = 0;       // offsetDirection holds a start block's vector, to be used once
    int32_t positionValid = 0;
    std::array<CompSegment, 3> segments{};
    int32_t nextSlot = 0;               // where the search for a free segment record starts
    double lastOffset = 0;              // the end offset value of the last segment built
    CompSegment* previous = nullptr;    // the segment whose end is resolved against the next one
    CompSegment* current = nullptr;     // the segment just built while a corner is resolved
    double cornerAngle = 0;             // counter-clockwise from the previous exit to the current entry, 0 .. 2 pi
    double turn = 0;                    // the corner angle seen from the offset side
    int32_t feedFlag = 0;               // added moves are feed moves (1) or rapids (0)
    double feed = 0;                    // their feed
    int32_t previousMode = 0;           // the mode at the last segment built
    CompSegment* heldHead = nullptr;    // resolved segments not yet released, oldest first
    CompSegment* heldTail = nullptr;
    int32_t heldCount = 0;
    int32_t flush = 0;                  // release the holding queue before the next block is held
    CommandBlock* pendingBlock = nullptr;   // put in front of the last segment by a suspend
    ArcSettings arcSettings{};          // how compensated arcs get their step and sweep (from the machine)
};
