#pragma once
// The lathe cycles at run time: the kind-50 block that the cycle words make (lathe/LatheInterpreter.h) becomes a
// sequence whose step function makes the cycle's moves one block per call, repetition after repetition.
//
//   4, 6, 7   drilling along axis 0 (Z) with the mills' drilling step machines
//   13, 14    arc cycles: concentric arc passes about the stored arc centre (ArcCycleSetup, ArcCycleStep)
//   15, 16    turning (depth along X, cuts along Z) and facing (depth along Z, cuts along X); a taper R against
//             the depth runs the back-taper machine (TurnCycleSetup, TurnCycleStep, TurnCycleStepBackTaper)
//   17        threading: as turning, the feed passes marked as threading moves
//   5, 8, 9, 12  no motion: the cycle ends at once
//
// Coordinates are machine coordinates of axes 0 and 1; the step machines are plain functions of the work record,
// so the pass lists can be checked without an engine.

#include <cstdint>

struct BlockLink;
struct CommandBlock;
struct EngineRecord;

// One move of a step machine.
struct LatheMove {
    enum Kind { Rapid, Feed, Arc };
    Kind kind = Rapid;
    double target[2] = {};        // axes 0 and 1; an axis not in mask keeps the current position
    unsigned mask = 0;
    bool threading = false;       // a feed move of a threading pass
    int arcKind = 0;              // 5 clockwise, 6 counter-clockwise
    double centre[2] = {};
};

struct CycleWorkRecord {
    int command = 0;              // the cycle; 15 or 16 once TurnCycleSetup chose the machine
    double start[2] = {};         // S: where the cycle begins
    double target[2] = {};        // T: axis 0 the depth (Z end), axis 1 the line's X
    double current[2] = {};       // where the moves made so far end
    double feed = 0;
    int repeat = 1;
    int repetition = 0;
    int step = 0;                 // the machine's step counter; -1 when a repetition is done
    bool lastPass = false;
    double tolerance = 0.0003;

    // 13, 14.
    double centre[2] = {};        // C: the stored arc centre
    double corner[2] = {};        // p, relative to C
    double radius = 0;            // the current pass's
    double finalRadius = 0;
    double radiusStep = 0;
    bool negateFirst = false;
    bool negateSecond = false;
    int k = 0;
    int m = 1;

    // 15, 16, 17.
    double taper = 0;             // R
    double cycleQ = 0;            // Q as given
    double passDepth = 0;         // q: |Q| with the sign of d
    double depthDone = 0;         // P
    double totalDepth = 0;        // d
    double delta[2] = {};         // T - S
    int depthAxis = 1;            // i
    int cutAxis = 0;              // j
    int pass = 1;                 // n
    bool threading = false;
};

// 0, 26 (the radii of S and T about C differ by more than 0.004, or S lies on C) or 27 (the arc leaves its
// quadrant).
int ArcCycleSetup(CycleWorkRecord& record);
// One step; true when it made a move. The step counter goes back to 0 after a pass, to -1 after the last.
bool ArcCycleStep(CycleWorkRecord& record, LatheMove& move);

// 0, 28 (a taper larger than the depth, in the depth's direction) or 10 (a thread without travel along Z).
int TurnCycleSetup(CycleWorkRecord& record, double r, bool rGiven, double q, bool qGiven);
bool TurnCycleStep(CycleWorkRecord& record, LatheMove& move);
bool TurnCycleStepBackTaper(CycleWorkRecord& record, LatheMove& move);

// The lathe's kind-50 filter: the sequence of the cycle, or an error block with the cycle's error.
CommandBlock* LatheCycleCommand(EngineRecord* engine, CommandBlock* cycle);
int LatheCycleSequence(void* engine, BlockLink* item);
