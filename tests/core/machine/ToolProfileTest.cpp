/*
 * Checks the outline drawn for a tool by running DrawToolProfile against a canvas that records
 * every call as text, then comparing the whole list with pixel positions worked out by hand. Since
 * the lists are compared exactly, the order of the strokes and the starting corner count as much
 * as the coordinates. One test goes through the tool types, the other through rounding and very
 * large sizes.
 */
#include "core/machine/ToolProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/machine/CTool.h"

namespace {

// Writes each drawing call as text: "M x,y", "L x,y", "A l,t,r,b x1,y1 x2,y2".
class RecordingCanvas final : public ToolCanvas {
public:
    void moveTo(int x, int y) override { calls.push_back("M " + Point(x, y)); }
    void lineTo(int x, int y) override { calls.push_back("L " + Point(x, y)); }
    void arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) override {
        calls.push_back("A " + Point(l, t) + "," + Point(r, b) + " " + Point(x1, y1) + " " + Point(x2, y2));
    }
    std::vector<std::string> calls;

private:
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

using Calls = std::vector<std::string>;

TEST(ToolProfile, SilhouettesByType) {
    // Target 0..101 wide from y 10: cx 50. Scale 100: a 0.5 tool is 50 px wide, left 25, right 75;
    // height 0.2 + shaft 0.8 hangs 100 px, bottom 110.
    const ToolRect target{0, 10, 101, 300};
    // Shared by the end mill and by the bull mill whose corner is too small to draw: 0.01 at scale
    // 100 is 1 px, so no arcs appear.
    const Calls box = {"M 25,10", "L 75,10", "L 75,110", "L 25,110", "L 25,10"};
    // extra1 and extra2 depend on the type: corner radius for the bull mill, taper angle and shank
    // diameter for the tapered end mill.
    struct Case {
        const char* name;
        int type;
        double diameter, extra1, extra2;
        Calls expected;
    };
    // Arc boxes reach one pixel past the right edge: the ball's is 25..76 for a tool ending at 75.
    // The ball's radius is 25, so its sides stop at 110 - 25 = 85.
    const std::vector<Case> cases = {
        {"end mill", kToolEndMill, 0.5, 0, 0, box},
        {"ball mill", kToolBallMill, 0.5, 0, 0,
         {"M 25,85", "L 25,10", "L 75,10", "L 75,85", "A 25,60,76,110 25,85 76,85"}},
        {"ball mill of radius 1", kToolBallMill, 0.03, 0, 0, {"M 49,10", "L 52,10", "L 52,110", "L 49,110", "L 49,10"}},
        {"bull mill", kToolBullMill, 0.5, 0.1, 0,
         {"M 75,100", "L 75,10", "L 25,10", "L 25,100", "A 25,90,46,110 25,100 36,110", "M 36,110", "L 65,110",
          "A 55,90,76,110 65,110 76,100"}},
        {"bull mill with a small corner", kToolBullMill, 0.5, 0.01, 0, box},
        {"drill", kToolDrill, 0.5, 0, 0, {"M 25,85", "L 25,10", "L 75,10", "L 75,85", "L 50,110", "L 25,85"}},
        // Tip 0.1 (t 5), shank 0.5, 60 degrees: the taper is 0.2 tan 60 = 0.346 long, 34 px.
        {"tapered end mill", kToolTaperedEndMill, 0.1, 60, 0.5,
         {"M 25,10", "L 75,10", "L 75,76", "L 55,110", "L 45,110", "L 25,76", "L 25,10"}},
        {"undefined", kToolUndefined, 0.5, 0, 0, {}},
        {"unknown type", 9, 0.5, 0, 0, {}},
    };
    for (const Case& k : cases) {
        CTool tool;
        tool.Set(k.type, "", "", k.diameter, 0, 0.2, 0, 2, k.extra1, k.extra2);
        RecordingCanvas canvas;
        DrawToolProfile(tool, canvas, target, 100, 0.8);
        EXPECT_EQ(canvas.calls, k.expected) << k.name;
    }
}

TEST(ToolProfile, OddWidthsHalveTowardZeroAndValuesTruncate) {
    CTool tool;
    tool.Set(kToolEndMill, "", "", 0.339, 0, 0.0, 0, 2, 0, 0);  // 33.9 px wide -> 33, half 16
    RecordingCanvas canvas;
    DrawToolProfile(tool, canvas, ToolRect{10, 0, 30, 50}, 100, 0.456);  // cx 20, 45.6 px long -> 45
    EXPECT_EQ(canvas.calls, (Calls{"M 4,0", "L 37,0", "L 37,45", "L 4,45", "L 4,0"}));

    // 1e300 times 1e10 is beyond a double. Width and length are both held at 1000000000, so left
    // is 5 - 500000000.
    tool.diameter = 1e300;
    RecordingCanvas huge;
    DrawToolProfile(tool, huge, ToolRect{0, 0, 10, 10}, 1e10, 1);
    EXPECT_EQ(huge.calls, (Calls{"M -499999995,0", "L 500000005,0", "L 500000005,1000000000", "L -499999995,1000000000",
                                 "L -499999995,0"}))
        << "an absurd size is held, without overflow";
}

}  // namespace
