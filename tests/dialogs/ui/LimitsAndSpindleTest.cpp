// Setup Soft Limits and Setup Spindle on the simulated machine: the limits each field takes, enabling them,
// their effect on the next run; the spindle's speed by field and scroll bar, its switches and lock.
#include "DialogRig.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "dialogs/operating/CDlgSpindleSpeed.h"
#include "dialogs/operating/CRotaryWnd.h"
#include "dialogs/setup/CDlgSoftLimits.h"
#include "dialogs/setup/CDlgSpindle.h"
#include "shell/base/CommandIds.h"

namespace {

using SoftLimitsDialog = DialogFixture;
using SpindleDialog = DialogFixture;

// OK, which must close the dialog (a dialog left open would hold the test).
void Confirm(QDialog& d)
{
    Click(d, 1);
    if (!d.isVisible()) return;
    ADD_FAILURE() << "OK left the dialog open";
    d.reject();
}

std::string Range(double low, double high)
{
    return QString("Please enter a number between %1 and %2.").arg(low).arg(high).toStdString();
}
// The field a message names.
const std::string kX = "\n\nField: X";
const std::string kY = "\n\nField: Y";

TEST_F(SoftLimitsDialog, EachFieldKeepsToTheEndItsAxisHomesAwayFromAndBelowItsPartner)
{
    Start();
    // X homes at its negative end (0 .. Stroke), Y at its positive end (-Stroke .. 0).
    ASSERT_TRUE(context->axes[0].homeNegDir);
    ASSERT_FALSE(context->axes[1].homeNegDir);
    context->axes[0].softLimitNeg = 0.5;
    context->axes[0].softLimitPos = 5;
    context->axes[1].softLimitNeg = -5;
    context->axes[1].softLimitPos = -0.5;
    // The machine stands within every limit the test leaves (the simulated one stands on its limit switches).
    context->axes[0].position = 2;
    context->axes[1].position = -2;
    const double sx = context->axes[0].stroke, sy = context->axes[1].stroke;
    OnDialog<CDlgSoftLimits>([](CDlgSoftLimits& d) {
        EXPECT_EQ(Ctl<QLabel>(d, 1025)->text(), "&X:");
        EXPECT_EQ(Ctl<QLabel>(d, 1026)->text(), "in");
        Type(d, 1024, "-1");    // X below 0
        Type(d, 1024, "6");     // X negative above its positive
        Type(d, 1022, "1");     // Y above 0
        Type(d, 1029, "-0.25"); // Y negative above its positive
        Type(d, 1021, "0.25");  // X positive below its negative
        // Each refused entry stays to be mended.
        Type(d, 1024, "1");
        Type(d, 1022, "-0.5");
        Type(d, 1029, "-5");
        Type(d, 1021, "4");
        Confirm(d);
    });
    ASSERT_TRUE(Run(cmd::SoftLimits));
    // Each message names the axis of the field.
    EXPECT_EQ(TextsOf(boxes), (std::vector<std::string>{Range(0, 5) + kX, Range(0, 5) + kX, Range(-5, 0) + kY,
                                                         Range(-sy, -0.5) + kY, Range(0.5, sx) + kX}));
    EXPECT_DOUBLE_EQ(context->axes[0].softLimitNeg, 1);
    EXPECT_DOUBLE_EQ(context->axes[0].softLimitPos, 4);
    EXPECT_DOUBLE_EQ(context->axes[1].softLimitNeg, -5);
}

// Enabling limits the machine stands outside is refused where they act: on a homed machine, and in simulation
// whether homed or not (its soft limits are its limit switches, and a limit it stood beyond would refuse every
// run). On the real machine before homing they do not act yet. Unticking Enable is always taken; it frees no machine
// that stands beyond a limit.
TEST_F(SoftLimitsDialog, EnablingIsRefusedWhereTheLimitsActAndTheMachineStandsOutside)
{
    Start();
    context->axes[0].position = 3;
    const auto limitX = [](const char* positive, bool enable) {
        return [positive, enable](CDlgSoftLimits& d) {
            Type(d, 1024, "0");
            Type(d, 1021, positive);
            if (Ctl<QCheckBox>(d, CDlgSoftLimits::kEnable)->isChecked() != enable) Click(d, CDlgSoftLimits::kEnable);
            Click(d, 1);
            if (d.isVisible() && d.findChild<QLineEdit*>("1021")->text() != "2") {
                ADD_FAILURE() << "OK left the dialog open";
                d.reject();
            }
        };
    };
    const std::string outside = "The machine position currently exceeds one or more Soft Limits.\nSoft Limits cannot "
                                "be enabled until you are within the Soft Limits.";

    // The real machine, not homed: accepted wherever it stands. (Only the controller's kind decides here.)
    SetMachineFlags(context, kFlagSoftLimits, 0);
    SetHomed(context, 0);
    context->controllerType = 1;
    OnDialog<CDlgSoftLimits>(limitX("2", true));
    ASSERT_TRUE(Run(cmd::SoftLimits));
    context->controllerType = 3;
    EXPECT_TRUE(context->flags.load() & kFlagSoftLimits);
    EXPECT_TRUE(boxes.empty());

    // Simulated, homed or not, at X 3: a positive limit of 2 is refused (the dialog stays until cancelled), 3
    // itself is accepted.
    for (const bool homed : {true, false}) {
        SCOPED_TRACE(homed ? "homed" : "not homed");
        boxes.clear();
        SetMachineFlags(context, kFlagSoftLimits, 0);
        SetHomed(context, homed ? 1 : 0);
        OnDialog<CDlgSoftLimits>([limitX](CDlgSoftLimits& d) {
            limitX("2", true)(d);
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(Ctl<QCheckBox>(d, CDlgSoftLimits::kEnable)->hasFocus());
            Click(d, 2);
        });
        ASSERT_TRUE(Run(cmd::SoftLimits));
        EXPECT_EQ(TextsOf(boxes), std::vector<std::string>{outside});
        EXPECT_FALSE(context->flags.load() & kFlagSoftLimits) << "Cancel changes nothing";
        OnDialog<CDlgSoftLimits>(limitX("3", true));
        ASSERT_TRUE(Run(cmd::SoftLimits));
        EXPECT_TRUE(context->flags.load() & kFlagSoftLimits);
        EXPECT_DOUBLE_EQ(context->axes[0].softLimitPos, 3);
    }

    // Unticked, the limit the machine stands beyond is taken. The simulated machine's soft limits stay its limit
    // switches, ticked or not: standing beyond one, it refuses to run until it is jogged back inside (the jog away
    // from the switch goes), and then it runs.
    boxes.clear();
    OnDialog<CDlgSoftLimits>(limitX("2", false));
    ASSERT_TRUE(Run(cmd::SoftLimits));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(context->flags.load() & kFlagSoftLimits);
    EXPECT_DOUBLE_EQ(context->axes[0].softLimitPos, 2);
    ASSERT_TRUE(RunProgram("G90 G1 X1.5 F60\nM30\n"));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(TextsOf(boxes), std::vector<std::string>{"LIMIT HIT!  Move away before running."});
    context->jogMode = 1;
    context->jogStep = 1.1;
    context->linearFeed = 50;
    ASSERT_EQ(JogAxes(context, 0x1, 0x1), 1);
    ASSERT_TRUE(PumpUntil([this] { return GetMovingAxes(context, 0x7) == 0 && Machine(0) < 2; }));
    boxes.clear();
    ASSERT_TRUE(RunProgram("G90 G1 X1.5 F60\nM30\n"));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(TextsOf(boxes), std::vector<std::string>{"Normal Program Stop"});
    EXPECT_NEAR(Machine(0), 1.5, 1e-6);
}

TEST_F(SoftLimitsDialog, LimitsAreKeptAndStopTheNextRun)
{
    Start();
    OnDialog<CDlgSoftLimits>([](CDlgSoftLimits& d) {
        Type(d, 1024, "0");
        Type(d, 1021, "2");
        Type(d, 1029, "-3.5");
        if (!Ctl<QCheckBox>(d, CDlgSoftLimits::kEnable)->isChecked()) Click(d, CDlgSoftLimits::kEnable);
        Confirm(d);
    });
    ASSERT_TRUE(Run(cmd::SoftLimits));
    Restart();
    EXPECT_EQ(rig->ReadProgramIni("Axis0", "SoftLimNeg"), "0");
    EXPECT_EQ(rig->ReadProgramIni("Axis0", "SoftLimPos"), "2");
    EXPECT_EQ(rig->ReadProgramIni("Axis1", "SoftLimNeg"), "-3.5");
    EXPECT_TRUE(context->flags.load() & kFlagSoftLimits);
    ASSERT_TRUE(RunProgram("G90 G0 X1.5\nG0 X2.5\n"));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_NEAR(Machine(0), 1.5, 1e-6);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text.rfind("Motion Exceeds Soft Limits!", 0), 0u) << boxes.back().text;
}

TEST_F(SoftLimitsDialog, AMachineWithTwoAxesHasTwoRows)
{
    Start({"-MT"}, ProgramId::Zorlathe);
    ASSERT_EQ(context->axisCount, 2);
    const double oldZ = context->axes[2].softLimitPos;
    OnDialog<CDlgSoftLimits>([](CDlgSoftLimits& d) {
        EXPECT_TRUE(Ctl<QLabel>(d, 1025)->isVisible());
        EXPECT_TRUE(Ctl<QLabel>(d, 1027)->isVisible());
        EXPECT_FALSE(Ctl<QLabel>(d, 1028)->isVisible());
        EXPECT_FALSE(Ctl<QLabel>(d, 1004)->isVisible());
        EXPECT_FALSE(Ctl<QLineEdit>(d, 1023)->isVisible());
        Confirm(d);
    });
    ASSERT_TRUE(Run(cmd::SoftLimits));
    EXPECT_DOUBLE_EQ(context->axes[2].softLimitPos, oldZ);
}

TEST_F(SpindleDialog, TheScrollBarStepsByTheSpindlesRange)
{
    Start();
    const struct {
        double maximum;
        int step;
    } ranges[] = {{900, 1}, {5400, 10}};
    for (const auto& r : ranges) {
        context->minSpindleSpeed = 0;
        context->maxSpindleSpeed = r.maximum;
        SetSpindleSpeed(context, 500);
        OnDialog<CDlgSpindle>([r](CDlgSpindle& d) {
            EXPECT_EQ(d.ScrollStep(), r.step);
            EXPECT_EQ(Ctl<QLabel>(d, CDlgSpindle::kMaximum)->text(), QString::number(r.maximum));
            EXPECT_EQ(Ctl<QLabel>(d, CDlgSpindle::kMinimum)->text(), "0");
            d.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            EXPECT_EQ(Ctl<QLineEdit>(d, CDlgSpindle::kSpeed)->text(), QString::number(500 + 25 * r.step));
            d.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
            EXPECT_EQ(d.speed, 500 + 25 * r.step - static_cast<int>(r.maximum) / r.step / 10 * r.step);
            Click(d, CDlgSpindle::kDone);
        });
        ASSERT_TRUE(Run(cmd::Spindle));
        EXPECT_DOUBLE_EQ(context->spindleSpeed, 500 + 25 * r.step - r.maximum / 10);
    }
}

TEST_F(SpindleDialog, ATypedSpeedIsItsWholeNumberWithinTheRangeAndIsKept)
{
    Start();
    context->minSpindleSpeed = 100;
    context->maxSpindleSpeed = 5400;
    SetSpindleSpeed(context, 1000);
    OnDialog<CDlgSpindle>([](CDlgSpindle& d) {
        Type(d, CDlgSpindle::kSpeed, "abc");
        EXPECT_EQ(Ctl<QLineEdit>(d, CDlgSpindle::kSpeed)->text(), "1000") << "no number: the speed stays";
        Type(d, CDlgSpindle::kSpeed, "0");
        EXPECT_EQ(d.speed, 100) << "0 is the lowest speed";
        Type(d, CDlgSpindle::kSpeed, "99999");
        EXPECT_EQ(d.speed, 5400);
        EXPECT_EQ(d.ScrollBar()->value(), 540);
        Ctl<QLineEdit>(d, CDlgSpindle::kSpeed)->setText("1234.9 rpm");
        Click(d, CDlgSpindle::kDone);
    });
    ASSERT_TRUE(Run(cmd::Spindle));
    EXPECT_DOUBLE_EQ(context->spindleSpeed, 1234);
    Restart();
    EXPECT_DOUBLE_EQ(context->spindleSpeed, 1234);
    EXPECT_EQ(rig->ReadProgramIni(context->spindleSection, "Speed"), "1234");
}

TEST_F(SpindleDialog, TheOverrideHidesTheSpeedAtZeroAndIsResetTo100)
{
    Start();
    SetSpindleOverride(context, 0);
    OnDialog<CDlgSpindle>([this](CDlgSpindle& d) {
        EXPECT_FALSE(Ctl<QLineEdit>(d, CDlgSpindle::kSpeed)->isVisible());
        EXPECT_FALSE(Ctl<QScrollBar>(d, CDlgSpindle::kScroll)->isVisible());
        EXPECT_TRUE(Ctl<QLabel>(d, CDlgSpindle::kOverrideNote)->isVisible());
        Click(d, CDlgSpindle::kResetOverride);
        EXPECT_DOUBLE_EQ(context->spindleOverride.load(), 1.0);
        EXPECT_TRUE(Ctl<QLineEdit>(d, CDlgSpindle::kSpeed)->isVisible());
        EXPECT_FALSE(Ctl<QLabel>(d, CDlgSpindle::kOverrideNote)->isVisible());
        EXPECT_FALSE(Ctl<QPushButton>(d, CDlgSpindle::kResetOverride)->isEnabled()) << "exactly 100 %";
        d.reject();
    });
    ASSERT_TRUE(Run(cmd::Spindle));
}

TEST_F(SpindleDialog, TheLockSwitchesARunningSpindleOffAndGreysOn)
{
    Start();
    SetMachineFlags(context, kFlagNoSpindle, 0);
    OnDialog<CDlgSpindle>([this](CDlgSpindle& d) {
        Click(d, CDlgSpindle::kOn);
        EXPECT_TRUE(TestOutputBit(context, kSpindleOutput));
        Click(d, CDlgSpindle::kDisable);
        EXPECT_FALSE(TestOutputBit(context, kSpindleOutput));
        EXPECT_TRUE(context->flags.load() & kFlagNoSpindle);
        EXPECT_FALSE(Ctl<QPushButton>(d, CDlgSpindle::kOn)->isEnabled());
        Click(d, CDlgSpindle::kDisable);
        EXPECT_TRUE(Ctl<QPushButton>(d, CDlgSpindle::kOn)->isEnabled());
        Click(d, CDlgSpindle::kOn);
        Click(d, CDlgSpindle::kOff);
        EXPECT_FALSE(TestOutputBit(context, kSpindleOutput));
        d.reject();
    });
    ASSERT_TRUE(Run(cmd::Spindle));
    EXPECT_FALSE(context->flags.load() & kFlagNoSpindle);
}

// The 3D cell's speed dial: the value given is shown within 0 .. 100, stepped by the buttons, and taken back
// only with Done.
TEST(SpindleSpeedDialog, ShowsTheValueWithinItsRangeAndGivesItBackOnlyOnDone)
{
    const struct {
        int given, plusClicks;
        bool done;
        int expected;
    } cases[] = {{40, 1, true, 41}, {250, 0, true, 100}, {100, 3, true, 100}, {0, 0, true, 0}, {40, 2, false, 40}};
    for (const auto& c : cases) {
        int percentage = c.given;
        QTimer::singleShot(0, [&c] {
            auto* dialog = qobject_cast<CDlgSpindleSpeed*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (int i = 0; i < c.plusClicks; ++i) dialog->Dial()->Step(dialog->Dial()->PlusButton()->StepSize());
            EXPECT_EQ(Ctl<QLineEdit>(*dialog, CDlgSpindleSpeed::kNumber)->text().toInt(), dialog->Dial()->Value());
            if (c.done)
                Click(*dialog, CDlgSpindleSpeed::kDone);
            else
                dialog->reject();
        });
        EXPECT_EQ(RunSpindleSpeedDialog(percentage), c.done) << c.given;
        EXPECT_EQ(percentage, c.expected) << c.given;
    }
}

}  // namespace
