#include "cellview/scene/LatheStockDepth.h"

#include <algorithm>
#include <cmath>

namespace {

float RadialDistance(const LatheStockShape& stock, gfx::Vec3 p)
{
    const float dy = p.y - stock.axisY, dz = p.z - stock.axisZ;
    return std::sqrt(dy * dy + dz * dz);
}

float DeepestReach(const std::vector<float>& depths)
{
    float deepest = 0;
    for (float d : depths) deepest = std::max(deepest, d);
    return deepest;
}

}  // namespace

std::vector<float> SliceDepths(const LatheStockShape& stock, std::span<const gfx::Vec3> outline)
{
    std::vector<float> depths(stock.slices.size(), 0.0f);
    const std::size_t n = outline.size();
    for (std::size_t k = 0; k < stock.slices.size(); ++k) {
        const StockSlice& slice = stock.slices[k];
        const float middle = (slice.x0 + slice.x1) / 2;
        float reach = slice.radius;  // the closest the outline comes to the axis over the slice
        for (std::size_t i = 0; i < n; ++i) {
            const gfx::Vec3 a = outline[i];
            if (a.x >= slice.x0 && a.x <= slice.x1) reach = std::min(reach, RadialDistance(stock, a));
            // The outline's sides between its points: where one crosses the slice's middle (the closing side
            // too, the outline being a closed polygon).
            const gfx::Vec3 b = outline[(i + 1) % n];
            if (n < 2 || a.x == b.x || middle < std::min(a.x, b.x) || middle > std::max(a.x, b.x)) continue;
            const float t = (middle - a.x) / (b.x - a.x);
            reach = std::min(reach, RadialDistance(stock, a + (b - a) * t));
        }
        depths[k] = slice.radius - reach;
    }
    return depths;
}

bool MoveGoesIntoStock(const LatheStockShape& stock, std::span<const gfx::Vec3> outlineNow, gfx::Vec3 shift)
{
    std::vector<gfx::Vec3> before(outlineNow.begin(), outlineNow.end());
    for (gfx::Vec3& p : before) p = p - shift;
    const std::vector<float> now = SliceDepths(stock, outlineNow);
    const std::vector<float> was = SliceDepths(stock, before);
    if (DeepestReach(now) > DeepestReach(was) + kStockDepthTolerance) return true;
    // Along the bar towards the chuck, a slice entered is work the tool has not been through.
    if (shift.x * stock.chuckSide <= 0) return false;
    for (std::size_t k = 0; k < now.size(); ++k)
        if (now[k] > kStockDepthTolerance && was[k] <= kStockDepthTolerance) return true;
    return false;
}
