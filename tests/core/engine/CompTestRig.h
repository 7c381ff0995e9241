#pragma once
// A rig for cutter-compensation tests: an interpreter state with offset registers (D1 0.25, D2 0.5, D3 0.2),
// an engine record whose ProcessInput step is fed block by block, and readers for what comes out of the
// compensation output queue. Moves are made in the XY plane from the programmed position the rig keeps.
#include <string>
#include <vector>

#include "core/base/BlockList.h"
#include "core/base/CommandBlock.h"
#include "core/base/GeomLib.h"
#include "core/engine/EngineRecord.h"
#include "core/language/InterpreterState.h"

struct CompMove {
    int kind;
    Vec2 start, end;
    Vec2 centre;             // arcs: absolute
    const CommandBlock* block;
};

class CompRig {
public:
    CompRig();
    ~CompRig();
    CompRig(const CompRig&) = delete;
    CompRig& operator=(const CompRig&) = delete;

    void Feed(CommandBlock* block);
    void At(double x, double y);                      // the programmed position, before any move
    void Start(int side, int d);                      // side 1 G41, 2 G42
    void StartWithVector(int side, int d, double vx, double vy);
    CommandBlock* Line(double x, double y);
    CommandBlock* Rapid(double x, double y);
    CommandBlock* Arc(int kind, double x, double y, double cx, double cy);   // absolute centre
    void ChangeD(int d);
    void Cancel();                                    // G40 on a line that moves in the plane
    void CancelToward(double x, double y, unsigned mask = 0x3);   // G40 with a vector to that point
    void CornerArc(double vx, double vy);             // G39 with that vector
    void Suspend();
    void Resume(int mode);
    void EndOfText();
    void Output(int n);                               // an output-on block (a non-motion block)

    // What has come out so far: one line per block ("feed 0.0000,0.2500 > 1.7500,0.2500", "cw ... c ...",
    // "msg <text>", "error <code> <text>", "kind <n>").
    std::vector<std::string> Trace() const;
    std::vector<CompMove> Moves() const;

    std::vector<double> registers{0, 0.25, 0.5, 0.2};
    InterpreterState state;
    EngineRecord engine;
    double x = 0, y = 0;
    int freeAtStart = 0;
};

std::string CompPoint(Vec2 p);
