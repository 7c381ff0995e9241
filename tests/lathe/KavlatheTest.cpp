// The Kavlathe's engine: the two-range spindle on its card, its hooks, and its thread base.
#include "tests/lathe/LatheRig.h"

#include "machines/kavlathe/KavlatheEngine.h"

#include <string>

namespace {

// 600 rpm in the low range shows as 1800 in the high one and 600 again back in the low; the card's range bit
// (register 10, 0x10) follows, and the card is given a third of the speed in the high range.
TEST(Kavlathe, SpindleRanges)
{
    LatheMachine m(kControllerStepper, kLatheIni, KavlatheModel());
    ASSERT_TRUE(m.started);
    m.context.spindleSpeed = 600;
    m.context.maxSpindleSpeed = 2000;
    EXPECT_EQ(IsSpindleHighRange(&m.context), 0);
    EXPECT_EQ(SetSpindleHighRange(&m.context, 0), 0) << "no change";
    EXPECT_EQ(SetSpindleHighRange(&m.context, 1), 1);
    EXPECT_EQ(m.context.spindleSpeed, 1800);
    EXPECT_EQ(m.context.maxSpindleSpeed, 6000);
    EXPECT_EQ(m.Emu().PortB() & 0x10, 0x10);
    EXPECT_EQ(SpindleCardSpeed(&m.context, 1800), 600);
    EXPECT_EQ(SetSpindleHighRange(&m.context, 0), 1);
    EXPECT_DOUBLE_EQ(m.context.spindleSpeed, 600);
    EXPECT_EQ(m.Emu().PortB() & 0x10, 0);
    // The range goes to the INI with the machine settings.
    EXPECT_EQ(SetSpindleHighRange(&m.context, 1), 1);
    ASSERT_EQ(SaveMachineSettings(&m.context), 1);
    EXPECT_EQ(plat::Profile(m.ini).GetInt("Spindle", "HighRange", 0), 1);
    auto* card = dynamic_cast<CKavlatheStepperCard*>(m.Card());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->ThreadBase(), 4608);
}

// The same spindle command for the same programmed speed in either range: S1800 in the high range is sent as 600.
TEST(Kavlathe, TheSpeedBlockSendsAThirdInTheHighRange)
{
    LatheMachine low(kControllerStepper, kLatheIni, KavlatheModel());
    EXPECT_EQ(low.Run("S600\nM3\nG4 F0.1\nM2\n"), 1);
    LatheMachine high(kControllerStepper, std::string(kLatheIni) + "[Spindle]\nHighRange=1\n", KavlatheModel());
    EXPECT_EQ(IsSpindleHighRange(&high.context), 1) << "the range the machine was left in";
    EXPECT_EQ(high.Emu().PortB() & 0x10, 0x10);
    EXPECT_EQ(high.Run("S1800\nM3\nG4 F0.1\nM2\n"), 1);
    EXPECT_EQ(high.context.spindleSpeed, 1800);
    EXPECT_EQ(high.Emu().Spindle(), low.Emu().Spindle());
    EXPECT_GT(low.Emu().Spindle(), 0);
}

}  // namespace
