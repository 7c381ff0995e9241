// The turret turned by hand (Operate Turret's hold buttons) over the emulated card: "+" advances towards the home
// station and stops where the switch closes, "-" backs up by the extra distance, a release cuts the move short, and
// either one leaves the turret unhomed.
#include "tests/lathe/LatheRig.h"

#include "core/engine/MotionNodePool.h"
#include "lathe/Turret.h"
#include "lathe/TurretJog.h"

#include <string>

namespace {

std::string JogTurretIni()
{
    std::string text = kLatheIni;
    text.replace(0, std::string("[Settings]\n").size(), "[Settings]\nEnableATC=1\n");
    return text;
}

struct JogMachine : LatheMachine {
    JogMachine() : LatheMachine(kControllerStepper, JogTurretIni())
    {
        if (!started) return;
        Turret().currentStation.store(2);
        Turret().homed.store(1);
        // The home switch 5000 steps on from where the channel stands, 300 steps wide.
        Emu().AddRotarySwitch(kTurretChannel, kTurretHomeInput, 5000, 300, 12000);
    }
    // Service periods until the jog stops moving (or the limit); the periods it took.
    int TickWhileMoving(TurretJog& jog, int limit = 20000)
    {
        int ticks = 0;
        while (ticks < limit) {
            Tick(0);
            ++ticks;
            if (!jog.Poll()) break;
        }
        return ticks;
    }
};

TEST(TurretJog, PlusAdvancesToTheHomeSwitchAndClearsHomed)
{
    JogMachine m;
    ASSERT_TRUE(m.started);
    const int freeBefore = MotionNodesFree();
    TurretJog jog;
    ASSERT_TRUE(jog.Start(&m.context, IndexMove::Advance));
    EXPECT_EQ(m.Turret().homed.load(), 0);
    EXPECT_EQ(MotionNodesFree(), freeBefore - 1) << "the jog keeps its node while held";
    m.TickWhileMoving(jog);
    EXPECT_FALSE(jog.Poll());
    const auto steps = m.Emu().StepsEmitted(kTurretChannel);
    EXPECT_GE(steps, 5000u);
    EXPECT_LT(steps, 5300u) << "stopped on the switch, short of the 12,300 steps to station 1";
    jog.Stop();
    EXPECT_FALSE(jog.Active());
    EXPECT_EQ(MotionNodesFree(), freeBefore);
}

TEST(TurretJog, ReleaseCutsTheMoveShortAndMinusBacksUp)
{
    JogMachine m;
    ASSERT_TRUE(m.started);
    TurretJog jog;
    ASSERT_TRUE(jog.Start(&m.context, IndexMove::Advance));
    EXPECT_FALSE(jog.Start(&m.context, IndexMove::Advance)) << "one held at a time";
    for (int i = 0; i < 3; ++i) m.Tick(0);
    jog.Stop();
    const auto cut = m.Emu().StepsEmitted(kTurretChannel);
    EXPECT_GT(cut, 0u);
    EXPECT_LT(cut, 5000u);
    for (int i = 0; i < 20; ++i) m.Tick(0);
    EXPECT_EQ(m.Emu().StepsEmitted(kTurretChannel), cut) << "nothing moves after the release";

    // "-": the extra back-up distance (10 steps), backwards.
    const auto before = m.Emu().StepPosition(kTurretChannel);
    ASSERT_TRUE(jog.Start(&m.context, IndexMove::ExtraBackUp));
    m.TickWhileMoving(jog);
    jog.Stop();
    EXPECT_EQ(m.Emu().StepPosition(kTurretChannel), before - 10);
}

TEST(TurretJog, RefusedWithoutTheTurretEnabled)
{
    LatheMachine m(kControllerStepper);
    ASSERT_TRUE(m.started);
    TurretJog jog;
    EXPECT_FALSE(jog.Start(&m.context, IndexMove::Advance));
    EXPECT_EQ(m.Emu().StepsEmitted(kTurretChannel), 0u);
}

}  // namespace
