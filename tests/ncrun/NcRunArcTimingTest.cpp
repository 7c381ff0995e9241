// The estimate times an arc's segments ahead of its last one instead of sending each through the pipeline, and a
// verification without a recording runs them on the last one's start: the estimate's report (the rounded text,
// the exact totals behind it, the end position and the stop) and the verification's trace of every block started
// (kind, line and end point) must stay to the last bit what they are segment by segment, on the samples, on the
// 100,000-line benchmark program and on arcs chosen to reach the edges of the shortcut.
#include "NcRunHarness.h"

#include "core/engine/ArcSegmentBatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kArcSamples = std::string(WKAV_SOURCE_DIR) + "/resources/samples/";

std::string Report(const std::vector<std::string>& mode, std::vector<std::string> arguments, bool shortcut)
{
    SetArcBatchesAllowed(shortcut);
    arguments.insert(arguments.begin(), mode.begin(), mode.end());
    const NcRunResult r = RunTool(arguments);
    SetArcBatchesAllowed(true);
    return "status " + std::to_string(r.status) + "\n" + r.out + r.err;
}

void ExpectSameEstimate(const std::vector<std::string>& arguments)
{
    SCOPED_TRACE(arguments.back());
    const std::string whole = Report({"--estimate"}, arguments, false);
    const std::string shortcut = Report({"--estimate"}, arguments, true);
    EXPECT_EQ(shortcut, whole);
    EXPECT_EQ(Lines(whole, "totals:").size(), 1u) << whole;
}

// The trace lists every block as it starts, the current block the run listeners see: each segment of an arc
// with its end point after the sent-position check.
void ExpectSameVerification(const std::vector<std::string>& arguments)
{
    SCOPED_TRACE(arguments.back());
    const std::string whole = Report({"--verify", "--trace"}, arguments, false);
    const std::string shortcut = Report({"--verify", "--trace"}, arguments, true);
    EXPECT_EQ(shortcut, whole);
    EXPECT_EQ(Lines(whole, "stop: 1 ").size(), 1u) << whole.substr(0, 2000);
}

const std::vector<std::vector<std::string>>& SampleRuns()
{
    static const std::vector<std::vector<std::string>> runs = {
        {kArcSamples + "pocket.nc"},
        {kArcSamples + "drill.nc"},
        {"--ini", kArcSamples + "subprog.ini", kArcSamples + "subprog.nc"},
        {"--ini", kArcSamples + "island.ini", kArcSamples + "island.nc"},
        {"--config", "zorlathe", "--ini", kArcSamples + "lathe.ini", kArcSamples + "lathe-arcs.nc"},
        {"--config", "zorlathe", "--ini", kArcSamples + "lathe.ini", kArcSamples + "lathe-turn.nc"},
    };
    return runs;
}

// Arcs at the edges: every plane, a helix, full circles, radii so small that segments fall below the geometry
// tolerance and are carried into the next (one of them a helix rising less than the tolerance), metric units, a rotary
// axis in the program, and compensation around an arc.
std::string EdgeArcsProgram()
{
    return ScratchFile("arc-edges.nc",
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
}

TEST(ArcTiming, SamplesEstimateAsSegmentBySegment)
{
    for (const auto& run : SampleRuns()) ExpectSameEstimate(run);
}

TEST(ArcTiming, SamplesVerifyAsSegmentBySegment)
{
    for (const auto& run : SampleRuns()) ExpectSameVerification(run);
}

TEST(ArcTiming, BenchmarkProgramEstimatesAsSegmentBySegment)
{
    ExpectSameEstimate({std::string(WKAV_SOURCE_DIR) + "/bench/programs/big100k.ngc"});
}

TEST(ArcTiming, BenchmarkProgramVerifiesAsSegmentBySegment)
{
    ExpectSameVerification({std::string(WKAV_SOURCE_DIR) + "/bench/programs/big100k.ngc"});
}

TEST(ArcTiming, EdgeArcsEstimateAndVerifyAsSegmentBySegment)
{
    const std::string program = EdgeArcsProgram();
    ExpectSameEstimate({program});
    ExpectSameVerification({program});
    std::filesystem::remove(program);
}

}  // namespace
