// The outputs of a robot cell besides the machines': the robot's gripper as an output, a table's lamp and beeper,
// and the bindings that name nothing usable, each with its text; the machines' outputs are in MachineTendingTest.
#include "tests/robots/MillTendingCell.h"

#include "sim3d/CellSim/DigitalIo.h"

#include <algorithm>

using namespace sim3d;
using namespace robottest;

namespace {

class CellOutputs : public MillTending {
protected:
    std::vector<celltest::KeyChange> changes() override
    {
        return {{"Objects", "Count", "7"},
                {"Objects", "OB7", "EXTABLE1,EXTABLE,11,11,0.45,0.8,0.4,0.0,1.0,1.0,1.0,0,0.0,0,0,0,-1,0,0,0,1"},
                {"DigitalI/O1", "NumDChannels", "8"},
                {"DigitalI/O1", "OUT5", "EXTABLE1 1 0 ;LAMP"},
                {"DigitalI/O1", "OUT6", "EXTABLE1 3 0 ;BEEPER"},
                {"DigitalI/O1", "OUT7", "NOBODY 1 0"},
                {"DigitalI/O1", "OUT8", "ZORMILL1_Gripper"},
                {"DigitalI/O2", "NumDChannels", "1"},
                {"DigitalI/O2", "OUT1", "ZORMILL1_Gripper"}};
    }
    bool told(const std::string& text) const
    {
        const std::vector<std::string> got = loadReplies;
        return std::find(got.begin(), got.end(), text) != got.end();
    }
    void SetUp() override
    {
        MillTending::SetUp();
        loadReplies = replies();
    }
    std::vector<std::string> loadReplies;
};

}  // namespace

// "ROBOT1_Gripper" in the robot's own section: on lets go of the held part and opens all the way, off closes on
// what lies between the fingers, as "GRIPPER" does.
TEST_F(CellOutputs, TheRobotsGripperFollowsItsOutput)
{
    send("INIT 1 2");
    send("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
    send("GRIPPER 1 0");
    send(kAtFeeder);
    send("GRIPPER 1 1");
    gfx::Clump* blank = part(502);
    ASSERT_EQ(blank->parent(), gfx::Clump::fromHandle(gripper->body));
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 0 0 1 0 0 0 0"), Replies{});
    EXPECT_EQ(gripper->opening, 69999);
    EXPECT_EQ(cell().axes.jointValues[1][5], 69999);
    EXPECT_EQ(blank->parent(), nullptr);
    runOut();
    // It fell back onto the feeder; closing takes it again.
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0"), Replies{"SETGRIPPER 1 20.000000 0 "});
    EXPECT_EQ(blank->parent(), gfx::Clump::fromHandle(gripper->body));
}

TEST_F(CellOutputs, BindingsThatNameNoActionAreToldAndStayUnbound)
{
    EXPECT_TRUE(told("LINEMSG There is no digital out action for NOBODY."));
    // Section 1 is the robot's: the mill's gripper is nobody's there; in section 2 it is the mill's, which has none.
    EXPECT_TRUE(told("LINEMSG There is no digital out action for ZORMILL1_Gripper."));
    EXPECT_TRUE(told("LINEMSG IDS_GripperOfRobotIsNotDigitalType ZORMILL1"));
    for (int channel : {7, 8}) EXPECT_EQ(OutputState(ctx(), 1, channel), kChannelUnbound) << channel;
    EXPECT_EQ(OutputState(ctx(), 2, 1), kChannelUnbound);
    EXPECT_EQ(OutputState(ctx(), 1, 4), kChannelOff);  // ROBOT1_Gripper
}

TEST_F(CellOutputs, TheTablesLampAndBeeper)
{
    gfx::Clump* table = FindObjectByName(ctx(), "EXTABLE1");
    gfx::Clump* lamp = table->findTagged(1);
    ASSERT_TRUE(lamp);
    send("OUTPUT_DIGITAL 1 0 0 0 0 1 0 0 0");
    lamp->forEachPolygon([](gfx::Polygon& p) { EXPECT_FLOAT_EQ(p.surface.ambient, 0.7f); });
    send("OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0");
    lamp->forEachPolygon([](gfx::Polygon& p) { EXPECT_FLOAT_EQ(p.surface.ambient, 0.2f); });
    // Three tones on, three off, each after the panel lamp's own sound.
    const int before = ui.beeps;
    send("OUTPUT_DIGITAL 1 0 0 0 0 0 1 0 0");
    EXPECT_EQ(ui.beeps - before, 1 + 3);
    send("OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0");
    EXPECT_EQ(ui.beeps - before, 2 * (1 + 3));
}

// A table without its lamp takes no binding at all.
TEST_F(CellOutputs, ATableWithoutItsLampStaysUnbound)
{
    gfx::Clump* table = FindObjectByName(ctx(), "EXTABLE1");
    gfx::Clump::destroy(table->findTagged(1));
    host.clear();
    EXPECT_EQ(BindDigitalOutAction(ctx(), "EXTABLE1", 3, 0, 2, 0), 0);
    EXPECT_EQ(replies(), Replies{"LINEMSG Cannot find lamp in EXTABLE"});
    EXPECT_EQ(OutputState(ctx(), 3, 1), kChannelUnbound);
}

namespace {

// A section that claims more channels than a controller has, and a blank with an external id of its own.
class CrowdedOutputs : public MillTending {
protected:
    std::vector<celltest::KeyChange> changes() override
    {
        return {{"DigitalI/O1", "NumDChannels", "40"},
                {"DigitalI/O1", "OUT17", "FEEDER1 1 0"},
                {"DigitalI/O1", "OUT18", "FEEDER1 1 0"},
                {"Objects", "OB6", "BLANK1,BOX,9,99,-0.208,100.967,0.584,0.0,0.02,0.05,0.02,1,0.0,0,0,0,255,0,0,0,1"}};
    }
};

}  // namespace

TEST_F(CrowdedOutputs, AControllerHasSeventeenChannelsAndAFedBlankNoExternalId)
{
    EXPECT_EQ(cell().io.numChannels[1], 17);
    EXPECT_EQ(OutputState(ctx(), 1, 17), kChannelOff);
    send("INIT 1 2");
    EXPECT_EQ(OutputState(ctx(), 1, 18), kChannelUnbound);
    // The command's 16 values reach channel 16 at most; the 17th stays as it is.
    send("OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 1 1");
    EXPECT_EQ(OutputState(ctx(), 1, 17), kChannelOff);
    // The blank's external id stays its own: the feeder's copy has none, and feeding works.
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 1 0 0 0"), (Replies{"LINEMSG        ", "INPUT_DIGITAL 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "}));
    ASSERT_NE(part(502), nullptr);
    EXPECT_EQ(recordOf(part(502))->extId, 0);
    EXPECT_TRUE(ui.boxes.empty());
}
