// The committed picture of the island sample is what pathsvg draws today.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tools/pathsvg/PathRun.h"
#include "tools/pathsvg/PathSvg.h"

namespace {

// A file that cannot be opened gives an empty string rather than an error. The test therefore
// asserts that the program is not empty, while a missing picture simply shows up as a difference.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(PathSvg, IslandSampleRedrawsAsCommitted)
{
    const std::string samples = WKAV_SOURCE_DIR "/resources/samples/";
    const std::string program = ReadFile(samples + "island.nc");
    ASSERT_FALSE(program.empty());
    // The two runs differ only in the last argument, and the picture is drawn from both move
    // lists.
    const PathRunResult programmed = RunProgramPath(program, samples + "island.ini", false);
    const PathRunResult compensated = RunProgramPath(program, samples + "island.ini", true);
    ASSERT_TRUE(programmed.ok) << programmed.error;
    ASSERT_TRUE(compensated.ok) << compensated.error;
    EXPECT_EQ(compensated.stopCode, 1);   // the program ran to its end
    const std::string svg = PathSvg(programmed.moves, compensated.moves, "island.nc");
    const std::string committed = ReadFile(samples + "island.svg");
    if (svg != committed) {
        // Written before FAIL, which returns from the test at once. Both files are handled as
        // binary, so even a changed line ending counts as a difference.
        std::ofstream(WKAV_BINARY_DIR "/island.svg", std::ios::binary) << svg;
        FAIL() << "the picture differs from resources/samples/island.svg; the new one is in " WKAV_BINARY_DIR;
    }
}
