// The examples `simhost --lines` gives a newcomer: every cell shipped in resources/cells has one, each works on its
// cell as the host feeds it (every reply it names comes, no line is refused), and docs/simhost.md shows what
// --lines prints.
#include "tests/simhost/HostFolder.h"
#include "tools/simhost/HostLines.h"
#include "tools/simhost/HostOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

TEST(CellExamples, EveryShippedCellHasOneAndTheGuideShowsThem)
{
    std::set<std::string> shipped, explained;
    for (const auto& e : fs::directory_iterator(fs::path(WKAV_SOURCE_DIR) / "resources/cells"))
        shipped.insert(e.path().filename().string());
    for (const CellExample& e : CellExamples()) {
        explained.insert(e.cell);
        EXPECT_EQ(e.mode, e.options.find("--mode") != std::string::npos ? e.mode : DefaultModeFor(e.cell)) << e.cell;
    }
    EXPECT_EQ(explained, shipped);

    // The guide shows what --lines prints, every cell's example in it.
    const std::string guide = ReadText((fs::path(WKAV_SOURCE_DIR) / "docs/simhost.md").string());
    EXPECT_NE(guide.find("```\n" + HostLinesText() + "```\n"), std::string::npos) << "docs/simhost.md is behind simhost --lines";
    for (const CellExample& e : CellExamples()) {
        EXPECT_NE(HostLinesText().find("\n" + e.cell + " (mode"), std::string::npos) << e.cell;
        for (const std::string& line : e.transcript)
            EXPECT_NE(HostLinesText().find("    " + line + "\n"), std::string::npos) << line;
    }
    // The example a cell hands out is its transcript, whatever the case of the name asked for.
    const std::optional<std::string> lathe = ExampleTranscript("zorlatherobot.3dc");
    ASSERT_TRUE(lathe);
    EXPECT_NE(lathe->find("\nINIT 1 2\n< INPUT_DIGITAL 1 0 0 0 0\n"), std::string::npos) << *lathe;
    EXPECT_FALSE(ExampleTranscript("NOCELL.3DC"));
}

namespace {

class CellExampleRun : public HostFixture, public ::testing::WithParamInterface<std::string> {
protected:
    CellExampleRun() : HostFixture("example") {}
};

std::vector<std::string> ExampleCells()
{
    std::vector<std::string> cells;
    for (const CellExample& e : CellExamples()) cells.push_back(e.cell);
    return cells;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

}  // namespace

TEST_P(CellExampleRun, WorksOnItsCell)
{
    const auto it = std::find_if(CellExamples().begin(), CellExamples().end(),
                                 [&](const CellExample& e) { return e.cell == GetParam(); });
    ASSERT_NE(it, CellExamples().end());
    const std::string cell = CopyCell(it->cell);
    std::ofstream(dir / "example.txt") << *ExampleTranscript(it->cell);
    std::vector<std::string> command = {WKAV_SIMHOST, "--quit-at-end", "--log", log};
    std::istringstream options(it->options);
    for (std::string o; options >> o;) command.push_back(o);
    command.insert(command.end(), {"--feed", (dir / "example.txt").string(), cell});
    HostProcess host(command, environment);
    ASSERT_EQ(host.wait(180), 0) << ReadText(log);
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("# opened " + cell + " in mode " + std::to_string(it->mode)), std::string::npos) << text;
    for (const char* refusal : {"Cannot", "# box", "Impact"}) EXPECT_EQ(text.find(refusal), std::string::npos) << text;
    // Every line of the example went out.
    for (const std::string& line : it->transcript) {
        if (line.starts_with("<")) continue;
        EXPECT_NE(text.find("> " + line + "\n"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedCells, CellExampleRun, ::testing::ValuesIn(ExampleCells()), TestName);
