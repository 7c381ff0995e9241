// Whether a lathe move takes the tool further into its stock: a bar of 50 mm across and 50 mm out of the chuck in
// slices of 0.5 mm (the chuck towards smaller x), whole, turned, grooved and drilled, and a turning tool whose point
// leads towards the chuck. Each path is tried both ways along each axis, from points in the stock, on its surface
// and beside it.
#include "cellview/scene/LatheStockDepth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float kMm = 0.001f;

// Slices of 0.5 mm from x = 0 to the face at 50 mm; `radius(x)` in millimetres at the slice's middle.
template <class Radius>
LatheStockShape Bar(Radius radius)
{
    LatheStockShape bar;
    for (int k = 0; k < 100; ++k) {
        const float x0 = float(k) * 0.5f;
        bar.slices.push_back({x0 * kMm, (x0 + 0.5f) * kMm, radius(x0 + 0.25f) * kMm});
    }
    return bar;
}

// The tool's point at (x, y) mm, its body 3 mm long towards the face and 6 mm high, a little off the axis' plane.
std::vector<gfx::Vec3> ToolAt(float x, float y)
{
    const float z = 0.2f * kMm;
    return {{x * kMm, y * kMm, z},
            {(x + 3) * kMm, (y + 1) * kMm, z},
            {(x + 3) * kMm, (y + 6) * kMm, z},
            {x * kMm, (y + 6) * kMm, z}};
}

struct Move {
    const char* what;
    float x, y;    // where the move ends (mm)
    float dz, dx;  // the move (mm along the spindle and across it)
    bool into;
};

void Check(const LatheStockShape& bar, const std::vector<Move>& moves)
{
    for (const Move& m : moves)
        EXPECT_EQ(MoveGoesIntoStock(bar, ToolAt(m.x, m.y), {m.dz * kMm, m.dx * kMm, 0}), m.into) << m.what;
}

TEST(LatheStockDepth, AWholeBarIsLeftOutwardsAndEnteredInwards)
{
    // As the bar stands after a restart round a tool that a stopped run left 5 mm deep, 10 mm from the face.
    const LatheStockShape bar = Bar([](float) { return 25.0f; });
    Check(bar, {
                   {"out across the axis (X+)", 40, 20.5f, 0, 0.5f, false},
                   {"out towards the face (Z+)", 40.5f, 20, 0.5f, 0, false},
                   {"out both ways", 40.5f, 20.5f, 0.5f, 0.5f, false},
                   {"a whole step out of the bar", 40, 30, 0, 10, false},
                   {"out of the face along the axis", 52, 20, 12, 0, false},
                   {"standing still", 40, 20, 0, 0, false},
                   {"in towards the axis (X-)", 40, 19.5f, 0, -0.5f, true},
                   {"along the bar towards the chuck (Z-)", 39.5f, 20, -0.5f, 0, true},
                   {"towards the face but deeper", 40.5f, 19.5f, 0.5f, -0.5f, true},
                   {"out across it but along towards the chuck", 39.5f, 20.5f, -0.5f, 0.5f, true},
               });
    // Beside the bar and on its surface.
    Check(bar, {
                  {"beyond the face, towards it", 54, 20, -1, 0, false},
                  {"beyond the face, into it", 49.5f, 20, -5, 0, true},
                  {"above the bar, down to its surface", 20, 25, 0, -2, false},
                  {"above the bar, into it", 20, 24.5f, 0, -2.5f, true},
                  {"along the surface towards the chuck", 19.5f, 25, -0.5f, 0, false},
                  {"along the surface towards the face", 20.5f, 25, 0.5f, 0, false},
                  {"off the surface", 20, 25.5f, 0, 0.5f, false},
              });
}

TEST(LatheStockDepth, AMoveAlongTheToolsOwnCutMeetsNothingButUncutWorkDoes)
{
    // Turned from the face to 30 mm at a radius of 20 mm; the tool stands at the end of its pass.
    const LatheStockShape turned = Bar([](float x) { return x > 30 ? 20.0f : 25.0f; });
    Check(turned, {
                      {"back along the cut (Z+)", 31, 20, 1, 0, false},
                      {"out of the cut (X+)", 30, 21, 0, 1, false},
                      {"on along the bar into the shoulder (Z-)", 29.5f, 20, -0.5f, 0, true},
                      {"deeper under the cut (X-)", 31, 19.5f, 0, -0.5f, true},
                  });
    // A groove 20 to 30 mm cut to 20 mm, full bar on either side: the tool in it meets its walls.
    const LatheStockShape grooved = Bar([](float x) { return x > 20 && x < 30 ? 20.0f : 25.0f; });
    Check(grooved, {
                       {"along the groove towards the face", 24, 20, 1, 0, false},
                       {"into the groove's wall towards the face", 28, 20, 4, 0, true},
                       {"into the groove's wall towards the chuck", 19.5f, 20, -3.5f, 0, true},
                       {"out of the groove", 24, 26, 0, 6, false},
                   });
    // Drilled from the face to 40 mm: the rings there are parted, none is left round the drill.
    const LatheStockShape drilled = Bar([](float x) { return x > 40 ? 0.0f : 25.0f; });
    Check(drilled, {
                       {"out of the hole along the axis", 41, 0, 1, 0, false},
                       {"across in the hole", 41, 1, 0, 1, false},
                       {"on into the bottom of the hole", 39.5f, 0, -1.5f, 0, true},
                   });
}

TEST(LatheStockDepth, TheDepthIsMeasuredWhereTheOutlineCrossesASlice)
{
    // One slice between the tool's points: the side from the point up to the body passes over it.
    const LatheStockShape bar = Bar([](float) { return 25.0f; });
    const std::vector<float> depths = SliceDepths(bar, ToolAt(40, 20));
    ASSERT_EQ(depths.size(), 100u);
    EXPECT_NEAR(depths[80] / kMm, 25 - 20, 0.01);   // the point, 40 to 40.5 mm
    EXPECT_NEAR(depths[83] / kMm, 25 - 20.58, 0.01);  // 41.75 mm: the side at 1.75 / 3 of its rise
    EXPECT_LE(depths[78], 0);                        // beside the tool's point towards the chuck
    EXPECT_LE(depths[87], 0);                        // beyond its body
}

}  // namespace
