// The time a run takes on the simulated machine (what the part timer counts, from the start of the run to its end)
// agrees with the runtime estimate of the same program: the simulated machine makes every move in the time its
// feed gives it, arc segments and short moves included, and the estimate times them the same way (a threading
// pass at the lead a turn times the spindle speed).
#include "tests/ncrun/NcRunHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kTimedSamples = std::string(WKAV_SOURCE_DIR) + "/resources/samples/";

// The number after the label of the report's only line that begins with it; -1 without one.
double ReportFigure(const std::string& out, const std::string& label)
{
    const std::vector<std::string> lines = Lines(out, label);
    if (lines.size() != 1) return -1;
    return std::stod(lines[0].substr(label.size()));
}

TEST(NcRunTime, RunsTakeTheTimeTheirEstimateSays)
{
    const std::vector<std::vector<std::string>> runs = {
        {kTimedSamples + "pocket.nc"},
        {"--ini", kTimedSamples + "island.ini", kTimedSamples + "island.nc"},
        {"--config", "zorlathe", kTimedSamples + "lathe-thread.nc"},
        {"--config", "kavlathe", kTimedSamples + "lathe-thread.nc"},
        {"--config", "zorlathe", kTimedSamples + "lathe-arcs.nc"},
    };
    for (const auto& arguments : runs) {
        SCOPED_TRACE(arguments.front() + " " + arguments.back());
        const NcRunResult run = RunTool(arguments);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        std::vector<std::string> estimating = arguments;
        estimating.insert(estimating.begin(), "--estimate");
        const NcRunResult estimate = RunTool(estimating);
        ASSERT_EQ(estimate.status, 0) << estimate.out << estimate.err;

        const double ran = ReportFigure(run.out, "time: ");
        const double estimated = ReportFigure(estimate.out, "totals: minutes ") * 60;
        ASSERT_GT(ran, 0) << run.out;
        ASSERT_GT(estimated, 0) << estimate.out;
        EXPECT_NEAR(ran, estimated, 0.05 * estimated);
    }
}

}  // namespace
