/*
 * Turns a canned cycle into single moves, handed out one per call. CycleRequiredWords tells which
 * words a code needs, and CheckCycleWords turns a missing one into an error code. StartCycle loads
 * the parameters into a stepper, which NextCycleMove then advances until it returns false. Code 6
 * works its moves out from a running peck number; the other codes pick theirs from a short list by
 * step.
 */
#include "core/CannedCycles.h"

#include "core/GeomLib.h"

namespace {

constexpr double kPeckClearance = 0.0005;  // each later peck starts this far below the previous one's depth
constexpr double kFeedOutFactor = 1.6;

CycleMove Rapid(double z) { return {CycleRapid, z, 0, 0}; }
CycleMove Feed(double z, double feed) { return {CycleFeed, z, feed, 0}; }

double OutLevel(const CycleParams& p) { return p.returnInitial ? p.initial : p.r; }

// Peck k (from 1) goes to this level; last is set when it reaches the depth.
double PeckLevel(const CycleParams& p, int k, bool* last)
{
    // Counted from R: with r 0.1, peck 0.25 and depth -0.5 the levels are -0.15 and -0.4; the
    // third, -0.65, is cut to -0.5 and is last. A level within the tolerance of the depth is last
    // too, so no sliver remains for another peck.
    const double level = p.r - k * p.peck;
    *last = !(level - p.depth > GetTolerance());
    return *last ? p.depth : level;
}

}  // namespace

int CheckCycleWords(std::uint32_t required, std::uint32_t flags)
{
    const std::uint32_t missing = required & ~flags;
    // The order decides which code is reported when several words are missing: without R and Q the
    // result is 20.
    if (missing & kCycleNeedsZ) return 21;
    if (missing & kCycleNeedsR) return 20;
    if (missing & kCycleNeedsQ) return 18;
    if (missing & kCycleNeedsP) return 17;
    return 0;
}

std::uint32_t CycleRequiredWords(int code)
{
    switch (code) {
    case 4: case 7: case 8: case 9: return kCycleNeedsZ | kCycleNeedsR;
    case 5: case 12: return kCycleNeedsZ | kCycleNeedsR | kCycleNeedsP;
    case 6: return kCycleNeedsZ | kCycleNeedsR | kCycleNeedsQ;
    default: return 0;
    }
}

void StartCycle(CycleStepper* s, const CycleParams& params)
{
    *s = CycleStepper{};
    s->params = params;
}

bool NextCycleMove(CycleStepper* s, CycleMove* m)
{
    const CycleParams& p = s->params;
    const int step = s->step++;
    if (p.code == 6) {
        // Step 0 the rapid to R; then per peck: (rapid down), feed, rapid back to R (or out after the last).
        if (step == 0) {
            s->peck = 1;
            *m = Rapid(p.r);
            return true;
        }
        if (s->peck < 0) return false;
        const int phase = (step - 1) % 3;
        const int k = s->peck;
        bool last = false;
        switch (phase) {
        case 0:
            if (k >= 2) {
                *m = Rapid(p.r - ((k - 1) * p.peck + kPeckClearance));
                return true;
            }
            // The first peck has no rapid down, so its step is skipped: step 1 feeds, the counter
            // moves on to 3, and step 3 gives phase 2, the retract.
            ++s->step;
            [[fallthrough]];
        case 1:
            *m = Feed(PeckLevel(p, k, &last), p.feed);
            return true;
        default:
            PeckLevel(p, k, &last);
            if (last) {
                s->peck = -1;
                *m = Rapid(OutLevel(p));
            } else {
                ++s->peck;
                *m = Rapid(p.r);
            }
            return true;
        }
    }

    // The other cycles are fixed lists of moves.
    CycleMove moves[8];
    // Rebuilt on each call, so the parameters must stay unchanged during a cycle. Code 9 makes the
    // longest list, 6 of 8 places.
    int n = 0;
    moves[n++] = Rapid(p.r);
    moves[n++] = Feed(p.depth, p.feed);
    switch (p.code) {
    case 4:
        moves[n++] = Rapid(OutLevel(p));
        break;
    case 5:
        moves[n++] = {CycleDwell, 0, 0, p.dwell};
        moves[n++] = Rapid(OutLevel(p));
        break;
    case 7:
    case 8:
    case 12:
        if (p.code == 12) moves[n++] = {CycleDwell, 0, 0, p.dwell};
        // Code 7 feeds out faster, 16 for a feed of 10. The feed ends at R, so returning to the
        // initial level takes one more rapid.
        moves[n++] = Feed(p.r, p.code == 7 ? p.feed * kFeedOutFactor : p.feed);
        if (p.returnInitial) moves[n++] = Rapid(p.initial);
        break;
    case 9:
        moves[n++] = {CycleSpindle, 0, 0, 0};
        moves[n++] = {CyclePause, 0, 0, 0};
        moves[n++] = Rapid(OutLevel(p));
        moves[n++] = {CycleSpindle, 0, 0, static_cast<double>(p.spindleState)};
        break;
    default:
        return false;
    }
    if (step >= n) return false;
    *m = moves[step];
    return true;
}
