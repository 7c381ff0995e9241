// The turning, facing and threading cycles (15, 16, 17): passes of depth q along the depth axis i, each cut
// along the cut axis j; with a taper R the cut length follows the taper, and a taper against the depth runs the
// back-taper machine, whose passes lie parallel to the taper.
#include "lathe/LatheCycles.h"

#include "core/base/EngineErrors.h"
#include "lathe/LatheInterpreter.h"

#include <algorithm>
#include <cmath>

namespace {

// Only this axis's mask bit is set; the other target keeps its default and is not a position to
// move to.
LatheMove AxisMove(LatheMove::Kind kind, int axis, double value)
{
    LatheMove move;
    move.kind = kind;
    move.mask = 1u << axis;
    move.target[axis] = value;
    return move;
}

LatheMove PlaneMove(LatheMove::Kind kind, const double target[2])
{
    LatheMove move;
    move.kind = kind;
    move.mask = 0x3;
    move.target[0] = target[0];
    move.target[1] = target[1];
    return move;
}

double Limited(double value, double limit)
{
    // The limit arrives as a signed travel. Without the absolute value a negative one would give
    // std::clamp a low bound above its high bound, which is undefined.
    limit = std::fabs(limit);
    return std::clamp(value, -limit, limit);
}

}  // namespace

// Answers 0 or an error code. The depth axis is taken from command, which is overwritten further
// down, so this runs once per programmed cycle: a facing cycle already turned into 15 would get
// its axes exchanged. r.step is left alone, and both step machines expect to begin at 0.
int TurnCycleSetup(CycleWorkRecord& r, double rValue, bool rGiven, double qValue, bool qGiven)
{
    const double tol = r.tolerance;
    r.threading = r.command == 17;
    r.depthAxis = r.command == 16 ? 0 : 1;
    r.cutAxis = 1 - r.depthAxis;
    const int i = r.depthAxis;
    for (int a = 0; a < 2; ++a) r.delta[a] = r.target[a] - r.start[a];
    r.taper = rGiven ? rValue : 0.0;
    r.cycleQ = qGiven ? qValue : 0.0;
    const double taper = r.taper;
    if (!r.threading && std::fabs(r.delta[i]) < std::fabs(taper) && taper * r.delta[i] > 0) return kErrTaperTooLarge;
    // A threading pass moves along Z with the spindle: without travel along Z there is no thread to cut (and its
    // rate along X would divide by a zero share of Z).
    if (r.threading && std::fabs(r.delta[0]) <= tol) return ErrCycleNeedsZ;
    // From here command names the kind of passes, no longer the cycle: 16 when the taper opposes
    // the depth (depth travel -0.5 with R 0.1), otherwise 15. Threading is 15 whatever its taper.
    r.command = r.threading || std::fabs(taper) <= tol || r.delta[i] * taper > -tol ? 15 : 16;
    // The depth where the cut begins, since R applies at the start of the cut: travel -0.5 with R
    // -0.1 gives -0.6. A thread has its R added at the far end instead, so its depth is the plain
    // travel.
    r.totalDepth = r.delta[i] + (r.threading ? 0.0 : taper);
    r.passDepth = std::fabs(r.cycleQ);
    if (r.totalDepth < 0) r.passDepth = -r.passDepth;
    r.pass = 1;
    r.depthDone = 0;
    r.lastPass = false;
    return 0;
}

// Gives one move per call and keeps its place in r.step: a pass runs 1, 2, 3, 4, the last one 1,
// 5, 3, 4 and then -1. False alone does not mean the end, because step 0 also answers false while
// it advances to step 1.
bool TurnCycleStep(CycleWorkRecord& r, LatheMove& move)
{
    const double tol = r.tolerance;
    const int i = r.depthAxis, j = r.cutAxis;
    const double* S = r.start;
    const double* T = r.target;
    const double R = r.taper;
    const double d = r.totalDepth;
    switch (r.step) {
    case 0:
        r.step = 1;
        return false;
    case 1: {
        r.depthDone = r.pass * r.passDepth;
        ++r.pass;
        // Depth -0.25 with q 0.1 gives passes at -0.1 and -0.2, then the last pass at full depth.
        // The tolerance keeps a depth that is an exact multiple of q from being cut twice. A zero
        // q goes straight to the last pass.
        if (std::fabs(r.cycleQ) > tol && std::fabs(d) > std::fabs(r.depthDone) + tol) {
            move = AxisMove(LatheMove::Rapid, i, S[i] + r.depthDone);
            r.step = 2;
            return true;
        }
        r.lastPass = true;
        double to[2];
        to[i] = T[i] + (r.threading ? 0.0 : R);
        to[j] = S[j];
        move = PlaneMove(LatheMove::Rapid, to);
        r.step = 5;
        return true;
    }
    case 2:
        r.step = 3;
        if (!r.threading) {
            double cut = r.delta[j];
            // Stops the pass where it meets the taper: with R -0.1 and total depth -0.6, the pass
            // at -0.55 covers half the travel, while the one at -0.4 works out at twice the travel
            // and is limited to all of it.
            if (std::fabs(R) > tol) cut = Limited(r.delta[j] / R * (d - r.depthDone), r.delta[j]);
            move = AxisMove(LatheMove::Feed, j, S[j] + cut);
            return true;
        } else {
            double to[2];
            to[i] = S[i] + R + r.depthDone;
            to[j] = T[j];
            move = PlaneMove(LatheMove::Feed, to);
            move.threading = true;
            return true;
        }
    case 3:
        r.step = 4;
        if (!r.threading) {
            // An intermediate pass backs off by one pass depth, to the level of the pass before;
            // the last one returns to the start level.
            move = AxisMove(LatheMove::Rapid, i, r.lastPass ? S[i] : S[i] + r.depthDone - r.passDepth);
        } else {
            // With R against the depth a pass can end beyond the start level, so returning to S
            // would move towards the work; S + R clears the end of each pass.
            move = AxisMove(LatheMove::Rapid, i, S[i] + (r.delta[i] * R < 0 ? R : 0.0));
        }
        return true;
    case 4:
        if (r.lastPass) {
            r.step = -1;
            if (!r.threading) {
                move = PlaneMove(LatheMove::Rapid, S);
                return true;
            }
        } else {
            r.step = 1;
        }
        move = AxisMove(LatheMove::Rapid, j, S[j]);
        return true;
    case 5: {
        double to[2] = {T[0], T[1]};
        // The last turning pass began at T + R and feeds along the taper to T; a thread began at T
        // and ends at T + R.
        if (r.threading) to[i] += R;
        move = PlaneMove(LatheMove::Feed, to);
        move.threading = r.threading;
        r.step = 3;
        return true;
    }
    default:
        return false;
    }
}

// Cuts passes parallel to the taper, cycling through steps 0 to 3. After the last cut, steps 0 and
// 1 run once more to retract and return, then step becomes -1. R must not be zero, since step 1
// divides by it; setup chooses 16 only for a taper above the tolerance.
bool TurnCycleStepBackTaper(CycleWorkRecord& r, LatheMove& move)
{
    const double tol = r.tolerance;
    const int i = r.depthAxis, j = r.cutAxis;
    const double* S = r.start;
    const double* T = r.target;
    const double R = r.taper;
    const double d = r.totalDepth;
    const double q = r.passDepth;
    const bool stepped = std::fabs(r.cycleQ) > tol;
    // The difference is the size of R: once the depth done reaches it, passes begin at the start
    // of the cut axis and below the start level.
    const bool intoTaper = std::fabs(r.delta[i] - d) <= std::fabs(r.depthDone);
    switch (r.step) {
    case 0: {
        double level = S[i];
        // S + R + depthDone is where the previous pass began; subtracting q, which carries the
        // sign of the depth, backs off from it by one pass depth.
        if (!r.lastPass) level = intoTaper ? S[i] + R + r.depthDone - q : S[i] - q;
        move = AxisMove(LatheMove::Rapid, i, level);
        r.step = 1;
        return true;
    }
    case 1: {
        if (stepped) {
            r.depthDone = r.pass * q;
            ++r.pass;
        } else {
            r.depthDone = d;
        }
        // A shallow pass covers only part of the travel: with R 0.1 and depth done -0.04 it starts
        // 0.4 of the travel before the target. From the full size of R on, the limit makes it the
        // whole travel.
        const double cut = Limited(-(r.delta[j] / R) * r.depthDone, r.delta[j]);
        move = AxisMove(LatheMove::Rapid, j, T[j] - cut);
        r.step = r.lastPass ? -1 : 2;
        return true;
    }
    case 2: {
        double level = S[i];
        if (stepped) {
            if (std::fabs(r.delta[i] - d) <= std::fabs(r.depthDone)) {
                // With travel -0.5, R 0.1 and q 0.2, the passes run from S - 0.1 to S - 0.2 and
                // from S - 0.3 to S - 0.4. The third would reach -0.6, so it becomes the last one,
                // from T + R to T.
                if (std::fabs(r.depthDone) < std::fabs(r.delta[i]) - tol) {
                    level = S[i] + R + r.depthDone;
                } else {
                    level = T[i] + R;
                    r.lastPass = true;
                }
            }
        } else {
            level = T[i] + R;
            r.lastPass = true;
        }
        move = AxisMove(LatheMove::Feed, i, level);
        r.step = 3;
        return true;
    }
    case 3: {
        double to[2];
        to[j] = T[j];
        to[i] = r.lastPass ? T[i] : S[i] + r.depthDone;
        move = PlaneMove(LatheMove::Feed, to);
        r.step = 0;
        return true;
    }
    default:
        return false;
    }
}
