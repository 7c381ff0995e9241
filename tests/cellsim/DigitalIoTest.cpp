// Digital I/O of the mill's cell: the pneumatic vise on its inverted output, the DIGITALIO panel's
// lamps, the inputs that press the push button and open the door and their reports to the host, and
// the bindings the layout gets wrong.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/CellSim/DigitalIo.h"

using namespace sim3d;
using celltest::expectNear;
using celltest::MillCell;

namespace {

float lampAmbient(CellState& cell, bool output, int channel)
{
    const DigitalRow& row = output ? cell.io.outputs[1] : cell.io.inputs[1];
    gfx::Clump* lamp = gfx::Clump::fromHandle(row[std::size_t(channel - 1)].indicator);
    return lamp ? lamp->polygon(1).surface.ambient : -1;
}

}  // namespace

TEST_F(MillCell, ThePneumaticViseClosesOnTheStockWhenItsInvertedOutputIsOff)
{
    ASSERT_TRUE(openCell({{"General", "ViseType", "2"}, {"General", "ViseACC", "1"},
                          {"DigitalI/O1", "OUT2", "ZORMILL1 2 1 ;PNEUMATIC VISE"}}));
    gfx::Clump* vise = celltest::addPneumaticVise(*machine());
    ASSERT_TRUE(vise);
    celltest::addStockMesh(*vise, record(), 0.06f, 0.03f, 0.04f, 6, 4);
    gfx::Clump* jaw1 = vise->findTagged(201);
    gfx::Clump* jaw2 = vise->findTagged(202);
    // Output 2 off is the vise closed: the jaws move up to the stock's length and width.
    EXPECT_EQ(exec("OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0"), 1);
    expectNear(jaw1->joint().origin(), {-0.06f, 0, 0});
    expectNear(jaw2->joint().origin(), {0, 0, 0.04f});
    EXPECT_EQ(exec("OUTPUT_DIGITAL 1 0 1 0 0 0 0 0 0"), 1);
    expectNear(jaw1->joint().origin(), {-0.125f, 0, 0});
    expectNear(jaw2->joint().origin(), {0, 0, 0.08f});
    // The same values again change nothing and run nothing.
    jaw1->setJoint(gfx::Matrix::translation({0, 0.5f, 0}));
    EXPECT_EQ(exec("OUTPUT_DIGITAL 1 0 1 0 0 0 0 0 0"), 0);
    expectNear(jaw1->joint().origin(), {0, 0.5f, 0});
    // In a robot cell the same channel is the machine's cycle, not the vise.
    cellGlobals().robotCellFlag = 1;
    exec("OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0");
    expectNear(jaw2->joint().origin(), {0, 0, 0.08f});
}

TEST_F(MillCell, TheSingleJawViseMovesItsPusherOnly)
{
    ASSERT_TRUE(openCell({{"General", "ViseType", "3"}, {"General", "ViseACC", "2"},
                          {"DigitalI/O1", "OUT3", "ZORMILL1 2 1 ;PNEUMATIC VISE"}}));
    gfx::ClumpPtr single = gfx::readShape("PneuViseSingle.rwx");
    ASSERT_TRUE(single);
    gfx::Clump* vise = part(2)->addChild(std::move(single));
    vise->setTag(200);
    exec("OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0");
    expectNear(vise->findTagged(202)->joint().origin(), {-0.01f, 0, -0.01f});
    expectNear(vise->findTagged(201)->joint().origin(), {0, 0, 0});
    exec("OUTPUT_DIGITAL 1 0 0 1 0 0 0 0 0");
    expectNear(vise->findTagged(202)->joint().origin(), {0, 0, 0});
}

TEST_F(MillCell, PanelLampsFollowTheBoundChannels)
{
    ASSERT_TRUE(openCell({{"DigitalI/O1", "OUT2", "ZORMILL1 2 1"}}));
    command("INIT 1 2");
    const int beeps = ui.beeps;
    command("OUTPUT_DIGITAL 1 1 1 0 0 0 0 0 1");
    EXPECT_FLOAT_EQ(lampAmbient(cell(), true, 1), 0.7f);
    EXPECT_FLOAT_EQ(lampAmbient(cell(), true, 2), 0.2f);  // inverted: the vise is open
    EXPECT_FLOAT_EQ(lampAmbient(cell(), true, 8), 0.7f);
    EXPECT_FLOAT_EQ(lampAmbient(cell(), true, 3), 0.2f);  // OUT3 is bound to nothing: it never lights
    EXPECT_EQ(ui.beeps - beeps, 2);  // channel 2 was already off
    command("OUTPUT_DIGITAL 1 0 0 1 0 0 0 0 1");
    EXPECT_FLOAT_EQ(lampAmbient(cell(), true, 1), 0.2f);
    EXPECT_FLOAT_EQ(lampAmbient(cell(), true, 2), 0.7f);
    EXPECT_FLOAT_EQ(lampAmbient(cell(), true, 3), 0.2f);
    command("INPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
    EXPECT_FLOAT_EQ(lampAmbient(cell(), false, 1), 0.7f);
    EXPECT_FLOAT_EQ(lampAmbient(cell(), false, 2), 0.2f);
}

TEST_F(MillCell, InputsMoveTheButtonAndTheDoorAndAreReportedWhenTheyChange)
{
    ASSERT_TRUE(openCell());
    // Without INIT the host's inputs are ignored.
    EXPECT_EQ(exec("INPUT_DIGITAL 1 1 1 0 0 0 0 0 0"), 0);
    expectNear(jointOffset(22), {0, 0, 0});
    host.clear();
    command("INIT 1 2");
    EXPECT_EQ(replies(), std::vector<std::string>{"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "});
    host.clear();
    EXPECT_EQ(exec("INPUT_DIGITAL 1 1 0 0 0 0 0 0 0"), 1);
    EXPECT_EQ(replies(), std::vector<std::string>{"INPUT_DIGITAL 1 1 0 0 0 0 0 0 0 "});
    expectNear(jointOffset(22), {0, -0.01f, 0});
    EXPECT_FLOAT_EQ(part(22)->polygon(1).surface.diffuse, 0.4f);
    // Each input that changes sends the whole line; an input forced to its state sends nothing.
    host.clear();
    exec("INPUT_DIGITAL 1 0 1 0 0 0 0 0 0");
    EXPECT_EQ(replies(), (std::vector<std::string>{"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 ", "INPUT_DIGITAL 1 0 1 0 0 0 0 0 0 "}));
    expectNear(jointOffset(22), {0, 0, 0});
    EXPECT_FLOAT_EQ(part(22)->polygon(1).surface.diffuse, 0.3f);
    // The door opens upwards over the machine: 150 degrees about x.
    const gfx::Vec3 handle = part(18)->toWorld(part(18)->bounds().min);
    EXPECT_GT(handle.y, part(18)->parent()->worldOrigin().y);
    host.clear();
    EXPECT_EQ(exec("INPUT_DIGITAL 1 0 1 0 0 0 0 0 0"), 0);
    EXPECT_TRUE(replies().empty());
    exec("INPUT_DIGITAL 1 0 0 0 0 0 0 0 0");
    EXPECT_EQ(part(18)->joint(), gfx::Matrix());
    // With a host that filters replies the change is made but not reported.
    command("INIT 1 1");
    host.clear();
    exec("INPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
    expectNear(jointOffset(22), {0, -0.01f, 0});
    EXPECT_TRUE(replies().empty());
}

TEST_F(MillCell, BindingsThatNameNothingUsableAreReported)
{
    writeFile(folder / "Wy3DSim.ENG", "[ApplicationStrings]\nCannotReadDigitalIo=Object of %s not found.\n"
                                      "ThereIsNoDigitalOutAction=No output action for %s.\n"
                                      "ThereIsNoDigitalInAction=No input action for %s.\n"
                                      "NotValidSwitch=No switch in %s.\n");
    ASSERT_TRUE(openCell({{"DigitalI/O1", "OUT4", "NOBODY 3 0"},
                          {"DigitalI/O1", "OUT5", "DIGITALIO1 1 0"},
                          {"DigitalI/O1", "IN3", "NOBODY 1 ;X"},
                          {"DigitalI/O1", "IN4", "DIGITALIO1 1"},
                          {"DigitalI/O1", "IN5", "ZORMILL1 7"}}));
    std::vector<std::string> got = replies();
    for (const char* text : {"LINEMSG No output action for NOBODY.", "LINEMSG No output action for DIGITALIO1.",
                             "LINEMSG Object of NOBODY 1 ;X not found.", "LINEMSG No input action for DIGITALIO.",
                             "LINEMSG No switch in ZORMILL."})
        EXPECT_NE(std::find(got.begin(), got.end(), text), got.end()) << text;
    for (int slot : {3, 4}) EXPECT_EQ(cell().io.outputs[1][std::size_t(slot)].state, kChannelUnbound) << slot;
    for (int slot : {2, 3, 4}) EXPECT_EQ(cell().io.inputs[1][std::size_t(slot)].state, kChannelUnbound) << slot;
    EXPECT_EQ(cell().io.inputs[1][1].state, kChannelOff);  // the door
    EXPECT_EQ(record().uniformScale, 1);                     // the machine's own input: the door's slot
}

TEST_F(MillCell, ControllersOutsideTheTableAreRefused)
{
    ASSERT_TRUE(openCell());
    command("INIT 1 2");
    host.clear();
    EXPECT_EQ(exec("OUTPUT_DIGITAL 26 1 1 1"), 0);
    EXPECT_EQ(exec("INPUT_DIGITAL 0 1 1 1"), 0);
    EXPECT_EQ(replies(), (std::vector<std::string>{"LINEMSG IDS_CannotUpdateDigitalChannel", "LINEMSG IDS_CannotUpdateDigitalChannel"}));
    EXPECT_EQ(SetDigitalInput(ctx(), 1, -1, 1), 0);
    EXPECT_EQ(SetDigitalInput(ctx(), 1, 17, 1), 0);
}
