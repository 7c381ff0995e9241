// The host's commands to the cell as the control reads them: the index and up to 16 whole numbers, later
// ones ignored and missing ones 0; a field that is no whole number refuses the line, which then moves
// nothing and switches nothing, and says so.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/CellSim/HostCommandCheck.h"

using namespace sim3d;
using celltest::MillCell;

TEST(NumericCommand, TakesAnIndexAndTheFirstSixteenWholeNumbers)
{
    const std::optional<NumericCommand> ok = ParseNumericCommand("CNCSETPOS 1 -254000 +127 0 100 ");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->index, 1);
    EXPECT_EQ(ok->count, 4);
    EXPECT_EQ(ok->values[0], -254000);
    EXPECT_EQ(ok->values[1], 127);
    EXPECT_EQ(ok->values[4], 0);  // not given: 0
    EXPECT_TRUE(ParseNumericCommand("CNCSETPOS 1"));
    // A 17th and later field is not read, whatever it holds.
    const std::optional<NumericCommand> long17 =
        ParseNumericCommand("CNCSETPOS 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 X 1.5");
    ASSERT_TRUE(long17);
    EXPECT_EQ(long17->count, 16);
    EXPECT_EQ(long17->values[15], 16);
    for (const char* bad : {"CNCSETPOS", "CNCSETPOS X 1", "CNCSETPOS 1.5 1", "CNCSETPOS 1 10 X 30", "CNCSETPOS 1 10 20.5",
                            "CNCSETPOS 1 2147483648", "CNCSETPOS 1 -2147483649", "CNCSETPOS 1 0x10", "CNCSETPOS 1 5;",
                            "CNCSETPOS 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 abc"})
        EXPECT_FALSE(ParseNumericCommand(bad)) << bad;
}

// Each line in turn on the Zormill's cell (outputs 1 and 4 to 8 bound, 2 and 3 not; inputs 1 and 2 bound), with
// the reply it draws and the state it leaves: the axes' accepted values, the outputs and the inputs.
TEST_F(MillCell, HostLinesAreReadAsTheControlReadsThem)
{
    ASSERT_TRUE(openCell());
    command("INIT 1 2");
    const std::string tooLong = "CNCSETPOS 1 0 0 0 100" + std::string(4100, ' ');
    const std::string refused = "LINEMSG Cannot process: ";
    const std::string badController = "LINEMSG IDS_CannotUpdateDigitalChannel";
    // Stored axis values are the command's divided by 10, the mill's first one negated; 2 is a channel not bound.
    const struct {
        std::string line;
        std::vector<std::string> replies;
        std::array<std::int32_t, 3> axes;
        std::array<int, 8> outputs, inputs;
    } cases[] = {
        {"CNCSETPOS 1 1000000 -500000 -200000 100", {}, {-100000, -50000, -20000}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        // Not a whole number among the values or as the index: the line is refused and changes nothing.
        {"CNCSETPOS 1 10 X 30 100", {refused + "CNCSETPOS 1 10 X 30 100"}, {-100000, -50000, -20000}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        {"CNCSETPOS 1 10 20 1.5 100", {refused + "CNCSETPOS 1 10 20 1.5 100"}, {-100000, -50000, -20000}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        {"CNCSETPOS ONE 0 0 0 100", {refused + "CNCSETPOS ONE 0 0 0 100"}, {-100000, -50000, -20000}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        {"CNCSETPOS 1 99999999999 0 0 100", {refused + "CNCSETPOS 1 99999999999 0 0 100"}, {-100000, -50000, -20000}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        {tooLong, {}, {-100000, -50000, -20000}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},  // dropped by the intake
        // A 17th and later value is ignored; values not given are 0.
        {"CNCSETPOS 1 1000 2000 3000 100 0 0 0 0 0 0 0 0 0 0 0 0 77 X", {}, {-100, 200, 300}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        {"CNCSETPOS 1 5000", {}, {-500, 0, 0}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        // 0 is off, any other whole number on; channels not bound stay so.
        {"OUTPUT_DIGITAL 1 2 1 1 -1 0 0 0 7", {}, {-500, 0, 0}, {1, 2, 2, 1, 0, 0, 0, 1}, {0, 0, 2, 2, 2, 2, 2, 2}},
        {"OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 abc", {}, {-500, 0, 0}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        {"OUTPUT_DIGITAL 1 0 0 0 1", {}, {-500, 0, 0}, {0, 2, 2, 1, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        {"OUTPUT_DIGITAL 1 1 ABC", {refused + "OUTPUT_DIGITAL 1 1 ABC"}, {-500, 0, 0}, {0, 2, 2, 1, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        {"OUTPUT_DIGITAL 1 1.5 1", {refused + "OUTPUT_DIGITAL 1 1.5 1"}, {-500, 0, 0}, {0, 2, 2, 1, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        {"OUTPUT_DIGITAL 1", {}, {-500, 0, 0}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        {"OUTPUT_DIGITAL 0 1 1", {badController}, {-500, 0, 0}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        {"OUTPUT_DIGITAL 26 1 1", {badController}, {-500, 0, 0}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        {"OUTPUT_DIGITAL -2147483648 1", {badController}, {-500, 0, 0}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 2, 2, 2}},
        // A changed input is reported with the whole line of the controller.
        {"INPUT_DIGITAL 1 5 0 9", {"INPUT_DIGITAL 1 1 0 0 0 0 0 0 0 "}, {-500, 0, 0}, {0, 2, 2, 0, 0, 0, 0, 0}, {1, 0, 2, 2, 2, 2, 2, 2}},
        {"INPUT_DIGITAL 1 0 -3", {"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 ", "INPUT_DIGITAL 1 0 1 0 0 0 0 0 0 "}, {-500, 0, 0}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 1, 2, 2, 2, 2, 2, 2}},
        {"INPUT_DIGITAL 1 1 X", {refused + "INPUT_DIGITAL 1 1 X"}, {-500, 0, 0}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 1, 2, 2, 2, 2, 2, 2}},
        {"INPUT_DIGITAL 25 1", {}, {-500, 0, 0}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 1, 2, 2, 2, 2, 2, 2}},  // no channels there
        {"INPUT_DIGITAL 99 1", {badController}, {-500, 0, 0}, {0, 2, 2, 0, 0, 0, 0, 0}, {0, 1, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        host.clear();
        command(c.line);
        EXPECT_EQ(replies(), c.replies);
        const JointValueRow& stored = cell().axes.jointValues[1];
        EXPECT_EQ((std::array<std::int32_t, 3>{stored[0], stored[1], stored[2]}), c.axes);
        std::array<int, 8> outputs{}, inputs{};
        for (std::size_t ch = 0; ch < 8; ++ch) {
            outputs[ch] = cell().io.outputs[1][ch].state;
            inputs[ch] = cell().io.inputs[1][ch].state;
        }
        EXPECT_EQ(outputs, c.outputs);
        EXPECT_EQ(inputs, c.inputs);
    }
    // The accepted position is where the machine stands: the X slide at 5000 tenths of a micrometre.
    exec("CNCSETPOS 1 0 0 0 100");
    const gfx::Vec3 zero = jointOffset(2);
    exec("CNCSETPOS 1 5000");
    EXPECT_NEAR(gfx::distance(jointOffset(2), zero), 0.0005f, 1e-6);
}
