// The host's commands to the cell read strictly: a garbled or over-long line moves nothing and
// switches nothing, and says so.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/CellSim/HostCommandCheck.h"

using namespace sim3d;
using celltest::expectNear;
using celltest::MillCell;

TEST(NumericCommand, TakesAnIndexAndUpToSixteenWholeIntegers)
{
    const std::optional<NumericCommand> ok = ParseNumericCommand("CNCSETPOS 1 -254000 +127 0 100 ");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->index, 1);
    EXPECT_EQ(ok->count, 4);
    EXPECT_EQ(ok->values[0], -254000);
    EXPECT_EQ(ok->values[1], 127);
    EXPECT_TRUE(ParseNumericCommand("CNCSETPOS 1"));
    EXPECT_TRUE(ParseNumericCommand("CNCSETPOS 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"));
    for (const char* bad : {"CNCSETPOS", "CNCSETPOS X 1", "CNCSETPOS 1 10 X 30", "CNCSETPOS 1 10 20.5",
                            "CNCSETPOS 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", "CNCSETPOS 1 2147483648",
                            "CNCSETPOS 1 -2147483649", "CNCSETPOS 1 0x10", "CNCSETPOS 1 5;"})
        EXPECT_FALSE(ParseNumericCommand(bad)) << bad;
}

TEST_F(MillCell, MalformedAndOverLongCommandsAreRefusedAndChangeNothing)
{
    ASSERT_TRUE(openCell());
    command("INIT 1 2");
    exec("CNCSETPOS 1 1000000 -500000 -200000 100");
    const gfx::Vec3 table = jointOffset(2), saddle = jointOffset(3), head = jointOffset(4);
    const JointValueRow stored = cell().axes.jointValues[1];
    host.clear();
    const std::string tooLong = "CNCSETPOS 1 0 0 0 100" + std::string(4100, ' ');
    const struct {
        std::string text;
        bool answered;  // "Cannot process" for the line
    } cases[] = {
        {"CNCSETPOS 1 10 X 30 100", true},
        {"CNCSETPOS 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", true},
        {"CNCSETPOS 1 99999999999 0 0 100", true},
        {"CNCSETPOS ONE 0 0 0 100", true},
        {"OUTPUT_DIGITAL 1 1 2 0 0 0 0 0 0", true},
        {"INPUT_DIGITAL 1 1 0 0 0 0 0 0 0 X", true},
        {tooLong, false},  // the intake drops lines of 4096 characters or more
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        host.clear();
        command(c.text);
        if (c.answered) {
            EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG Cannot process: " + c.text});
        } else {
            EXPECT_TRUE(replies().empty());
        }
        expectNear(jointOffset(2), table);
        expectNear(jointOffset(3), saddle);
        expectNear(jointOffset(4), head);
        EXPECT_EQ(cell().axes.jointValues[1], stored);
        for (int ch = 0; ch < 8; ++ch) {
            EXPECT_NE(cell().io.outputs[1][std::size_t(ch)].state, kChannelOn) << ch;
            EXPECT_NE(cell().io.inputs[1][std::size_t(ch)].state, kChannelOn) << ch;
        }
    }
}
