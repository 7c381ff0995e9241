// The estimate times an arc's segments ahead of its last one instead of sending each through the pipeline: its
// report (the rounded text, the exact totals behind it, the end position and the stop) must stay to the last
// bit what it is segment by segment, on the samples, on the 100,000-line benchmark program and on arcs chosen
// to reach the edges of the shortcut.
#include "NcRunHarness.h"

#include "core/engine/ArcSegmentBatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kArcSamples = std::string(WKAV_SOURCE_DIR) + "/resources/samples/";

std::string Estimate(std::vector<std::string> arguments, bool shortcut)
{
    SetArcBatchesAllowed(shortcut);
    arguments.insert(arguments.begin(), "--estimate");
    const NcRunResult r = RunTool(arguments);
    SetArcBatchesAllowed(true);
    return "status " + std::to_string(r.status) + "\n" + r.out + r.err;
}

void ExpectSameEstimate(const std::vector<std::string>& arguments)
{
    SCOPED_TRACE(arguments.back());
    const std::string whole = Estimate(arguments, false);
    const std::string shortcut = Estimate(arguments, true);
    EXPECT_EQ(shortcut, whole);
    EXPECT_EQ(Lines(whole, "totals:").size(), 1u) << whole;
}

TEST(ArcTiming, SamplesEstimateAsSegmentBySegment)
{
    const std::vector<std::vector<std::string>> runs = {
        {kArcSamples + "pocket.nc"},
        {kArcSamples + "drill.nc"},
        {"--ini", kArcSamples + "subprog.ini", kArcSamples + "subprog.nc"},
        {"--ini", kArcSamples + "island.ini", kArcSamples + "island.nc"},
        {"--config", "zorlathe", "--ini", kArcSamples + "lathe.ini", kArcSamples + "lathe-arcs.nc"},
        {"--config", "zorlathe", "--ini", kArcSamples + "lathe.ini", kArcSamples + "lathe-turn.nc"},
    };
    for (const auto& run : runs) ExpectSameEstimate(run);
}

TEST(ArcTiming, BenchmarkProgramEstimatesAsSegmentBySegment)
{
    ExpectSameEstimate({std::string(WKAV_SOURCE_DIR) + "/bench/programs/big100k.ngc"});
}

// Arcs at the edges: every plane, a helix, full circles, radii so small that segments fall below the geometry
// tolerance and are carried into the next (one of them a helix rising less than the tolerance), metric units, a rotary
// axis in the program, and compensation around an arc.
TEST(ArcTiming, EdgeArcsEstimateAsSegmentBySegment)
{
    const std::string program = ScratchFile("arc-edges.nc",
                                            "G20 G90 G17 F12\n"
                                            "G1 X1 Y0\n"
                                            "G3 X0 Y1 I-1 J0\n"
                                            "G2 X1 Y0 I0 J-1 Z-0.3\n"
                                            "G3 X1 Y0 I-0.5 J0\n"
                                            "G2 X1.004 Y0.004 I0.002 J0.002\n"
                                            "G3 X1.008 Y0.008 I0.002 J0.002 Z-0.2999\n"
                                            "G18 G2 X2 Z-0.3 I0.5 K0\n"
                                            "G19 G3 Y1 Z0 J0.5 K0.15\n"
                                            "G17 G21 G1 X10 Y10 F300\n"
                                            "G3 X20 Y20 R10 A30\n"
                                            "G20 G41 D1 G1 X1 Y1 F10\n"
                                            "G3 X2 Y2 I1 J0\n"
                                            "G40 G0 X0 Y0\n"
                                            "M30\n");
    ExpectSameEstimate({program});
    std::filesystem::remove(program);
}

}  // namespace
