/*
 * Rounds step values, finds each axis's share of a path and cuts moves too long for one segment.
 * SplitLongMove hands the move to Split, which asks ExceedsOneSegment and halves the piece until
 * it fits. No state is kept between calls.
 */
#include "core/controllers/StepPlanning.h"

#include <cmath>

double RoundHalfAway(double v)
{
    return std::round(v);   // std::round rounds halves away from zero
}

std::array<double, 3> ComputeDirectionFractions(const std::array<std::int64_t, 4>& steps, std::uint8_t mask,
                                                const std::array<double, 3>& axisSpu)
{
    std::array<double, 3> distance{};
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        // An axis with zero steps per unit is left out, which avoids a division by zero.
        if (!(mask & (1u << i)) || axisSpu[i] == 0) continue;
        distance[i] = static_cast<double>(steps[i]) / std::fabs(axisSpu[i]);
        sum += distance[i] * distance[i];
    }
    std::array<double, 3> fractions{};
    // Distances 3 and 4 give length 5 and fractions 0.6 and 0.8; a move without length returns
    // zeros.
    const double length = std::sqrt(sum);
    if (length <= 0) return fractions;
    for (int i = 0; i < 3; ++i)
        if (mask & (1u << i)) fractions[i] = std::fabs(distance[i] / length);
    return fractions;
}

bool ExceedsOneSegment(const std::array<double, 3>& a, const std::array<double, 3>& b,
                       const std::array<double, 3>& spu, double tolerance)
{
    for (int i = 0; i < 3; ++i) {
        const double perUnit = std::fabs(spu[i]);
        if (perUnit <= 0) continue;
        if (std::fabs(b[i] - a[i]) > static_cast<double>(kMaxSegmentSteps) / perUnit - tolerance) return true;
    }
    return false;
}

namespace {

void Split(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& spu,
           double tolerance, int depth, std::vector<std::array<double, 3>>& out)
{
    // Depth 40 halves any finite move far below one step; it only guards against non-finite input.
    if (depth < 40 && ExceedsOneSegment(a, b, spu, tolerance)) {
        std::array<double, 3> mid{};
        for (int i = 0; i < 3; ++i) mid[i] = (a[i] + b[i]) / 2;
        // The first half goes before the second so the end points come out in travel order. At
        // 1000 steps per unit, 100 units need 100000 steps, so two pieces of 50 result.
        Split(a, mid, spu, tolerance, depth + 1, out);
        Split(mid, b, spu, tolerance, depth + 1, out);
        return;
    }
    out.push_back(b);
}

}  // namespace

std::vector<std::array<double, 3>> SplitLongMove(const std::array<double, 3>& start, const std::array<double, 3>& end,
                                                 const std::array<double, 3>& axisSpu, double tolerance)
{
    std::vector<std::array<double, 3>> out;
    Split(start, end, axisSpu, tolerance, 0, out);
    return out;
}
