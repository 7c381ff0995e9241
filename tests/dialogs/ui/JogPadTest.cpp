// The jog pad on the simulated mill: jogs by the keyboard, the pad's keys and the machine's jog buttons in
// step and continuous modes; a jog stops on release, on a lost release, when the keyboard leaves and at a
// limit; its settings are held to what the pad can use.
#include <QKeyEvent>
#include <QTest>
#include <cmath>

#include "DialogRig.h"
#include "core/context/MachineSettingsReader.h"
#include "dialogs/commands/OperatingCommands.h"
#include "dialogs/operating/CDlgJog.h"
#include "dialogs/operating/CDlgJogSet.h"
#include "dialogs/operating/JogKeys.h"
#include "dialogs/operating/JogSettings.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/ResourceDib.h"
#include "shell/base/CommandIds.h"
#include "shell/widgets/CODCheckBox.h"

namespace {

constexpr double kStepA = 0.001, kStepB = 0.01;

TEST(JogKeyTable, KeysCodesAndCommands)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        JogKey::Kind kind;
        int value;
        bool held;
    };
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    const Case cases[] = {
        {Qt::Key_8, pad, JogKey::Jog, 7, true},           {Qt::Key_Up, {}, JogKey::Jog, 7, true},
        {Qt::Key_Up, pad, JogKey::Jog, 7, true},          {Qt::Key_1, pad, JogKey::Jog, 0, true},
        {Qt::Key_End, {}, JogKey::Jog, 0, true},          {Qt::Key_Clear, pad, JogKey::Jog, 4, true},
        {Qt::Key_Plus, pad, JogKey::Jog, 10, true},       {Qt::Key_Minus, pad, JogKey::Jog, 9, true},
        {Qt::Key_Space, {}, JogKey::Jog, 11, true},       {Qt::Key_Asterisk, pad, JogKey::Jog, 23, false},
        {Qt::Key_Slash, pad, JogKey::Jog, 24, false},     {Qt::Key_A, {}, JogKey::Command, kJogCmdStepA, false},
        {Qt::Key_O, {}, JogKey::Command, kJogCmdContinuous, false}, {Qt::Key_F, {}, JogKey::Command, kJogCmdFast, false},
        {Qt::Key_Escape, {}, JogKey::FocusBack, 0, false}, {Qt::Key_Alt, {}, JogKey::FocusBack, 0, false},
        // The main keyboard's digits and signs are no jog keys.
        {Qt::Key_8, {}, JogKey::None, 0, false},          {Qt::Key_Minus, {}, JogKey::None, 0, false},
        {Qt::Key_Q, {}, JogKey::None, 0, false},
    };
    for (const Case& c : cases) {
        const JogKey key = LookupJogKey(c.key, c.modifiers);
        EXPECT_EQ(key.kind, c.kind) << std::hex << c.key;
        EXPECT_EQ(key.value, c.value) << std::hex << c.key;
        EXPECT_EQ(key.held, c.held) << std::hex << c.key;
    }
}

// The pad's face is a drawing taken as a 32-bit bitmap: rows stored bottom-up, blue-green-red, nothing lost.
TEST(JogPadFace, TheDrawingBecomesABitmapOfTheSamePixels)
{
    const QImage drawing = QImage(":/bitmaps/451.svg").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(drawing.isNull());
    ResourceDib face;
    ASSERT_TRUE(face.Load(451));
    ASSERT_EQ(face.GetWidth(), drawing.width());
    ASSERT_EQ(face.GetHeight(), drawing.height());
    EXPECT_EQ(face.GetBitCount(), 32);
    const int w = drawing.width(), h = drawing.height();
    for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(w / 2, h / 3), QPoint(w / 3, h - 1), QPoint(w - 1, h - 1)}) {
        const uchar* bits = face.GetBits() + (static_cast<std::ptrdiff_t>(h - 1 - p.y()) * w + p.x()) * 4;
        const QRgb want = drawing.pixel(p);
        EXPECT_EQ(qRgb(bits[2], bits[1], bits[0]), want) << p.x() << "," << p.y();
        EXPECT_EQ(face.Image().pixel(p), want) << p.x() << "," << p.y();
    }
}

TEST(JogTriples, ReadAndWrittenWithoutTheLocale)
{
    std::array<double, 3> v{};
    EXPECT_TRUE(ParseTriple(" 1 12.5\t50", v));
    EXPECT_EQ(v, (std::array<double, 3>{1, 12.5, 50}));
    for (const char* bad : {"1 2", "1,2,3", "a b c", "1 2 nan", "1 2 inf", ""}) {
        v = {7, 7, 7};
        EXPECT_FALSE(ParseTriple(bad, v)) << bad;
        EXPECT_EQ(v, (std::array<double, 3>{7, 7, 7})) << bad;
    }
    EXPECT_EQ(FormatTriple({0.001, 0.01, 0.1}), "0.001 0.01 0.1");
}

class JogPad : public DialogFixture {
protected:
    void StartPad()
    {
        Start();
        pad = JogPadOf(*app);
        ASSERT_NE(pad, nullptr);
        ASSERT_TRUE(Run(cmd::ActivateJog));
        ASSERT_TRUE(PumpUntil([this] { return Focused(); })) << "the pad takes the keyboard";
        ASSERT_TRUE(pad->JogActive());
    }
    bool Focused() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == pad || pad->isAncestorOf(focus));
    }
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {}, bool repeat = false)
    {
        QKeyEvent event(type, key, modifiers, QString(), repeat);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : pad;
        QCoreApplication::sendEvent(target, &event);
        QCoreApplication::processEvents();
    }
    void Tap(int key, Qt::KeyboardModifiers modifiers = {})
    {
        Key(QEvent::KeyPress, key, modifiers);
        Key(QEvent::KeyRelease, key, modifiers);
    }
    bool Moving() { return GetMovingAxes(context, 0xF) != 0; }
    // Waits until the machine stands, then until its position has settled.
    bool Still()
    {
        return PumpUntil([this] { return !Moving(); });
    }
    std::array<double, 3> Where() { return {Machine(0), Machine(1), Machine(2)}; }

    CDlgJog* pad = nullptr;
};

TEST_F(JogPad, KeysJogEachAxisByTheStepAndRepeat)
{
    StartPad();
    Tap(Qt::Key_B);
    ASSERT_TRUE(PumpUntil([this] { return pad->StepMode() == 1; }));
    const auto start = Where();
    // Right: X+ by step B; keypad 2: Y-; keypad minus: Z-.
    Tap(Qt::Key_Right);
    ASSERT_TRUE(Still());
    Tap(Qt::Key_2, Qt::KeypadModifier);
    ASSERT_TRUE(Still());
    Tap(Qt::Key_Minus, Qt::KeypadModifier);
    ASSERT_TRUE(Still());
    auto now = Where();
    EXPECT_NEAR(now[0], start[0] + kStepB, 1e-6);
    EXPECT_NEAR(now[1], start[1] - kStepB, 1e-6);
    EXPECT_NEAR(now[2], start[2] - kStepB, 1e-6);
    // Held: one more step for each repeat the window system sends.
    Key(QEvent::KeyPress, Qt::Key_2, Qt::KeypadModifier);
    ASSERT_TRUE(Still());
    Key(QEvent::KeyRelease, Qt::Key_2, Qt::KeypadModifier, true);
    Key(QEvent::KeyPress, Qt::Key_2, Qt::KeypadModifier, true);
    ASSERT_TRUE(Still());
    Key(QEvent::KeyRelease, Qt::Key_2, Qt::KeypadModifier);
    ASSERT_TRUE(Still());
    EXPECT_NEAR(Machine(1), start[1] - 3 * kStepB, 1e-6);
    // Step A, and Ctrl+Right is not the pad's.
    Tap(Qt::Key_A);
    ASSERT_TRUE(PumpUntil([this] { return pad->StepMode() == 0; }));
    Tap(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_TRUE(Still());
    EXPECT_NEAR(Machine(0), start[0] + kStepB, 1e-6);
    Tap(Qt::Key_Right);
    ASSERT_TRUE(Still());
    EXPECT_NEAR(Machine(0), start[0] + kStepB + kStepA, 1e-6);
}

TEST_F(JogPad, ContinuousKeysJogWhileHeldAndStopOnReleaseOrWhenTheReleaseIsLost)
{
    StartPad();
    Tap(Qt::Key_O);
    Tap(Qt::Key_F);
    ASSERT_TRUE(PumpUntil([this] { return pad->StepMode() == 3 && pad->SpeedIndex() == 2; }));
    // Down: Y- for as long as it is held.
    const double y0 = Machine(1);
    Key(QEvent::KeyPress, Qt::Key_Down);
    ASSERT_TRUE(PumpUntil([&] { return Machine(1) < y0 - 0.05; }));
    EXPECT_TRUE(Moving());
    Key(QEvent::KeyRelease, Qt::Key_Down);
    ASSERT_TRUE(Still());
    const double y1 = Machine(1);
    EXPECT_GT(y1, y0 - 1.0) << "stopped soon after the release, far short of the stroke";
    QTest::qWait(300);
    EXPECT_DOUBLE_EQ(Machine(1), y1);

    // The release never comes: the key stops repeating, and the jog stops all the same.
    Key(QEvent::KeyPress, Qt::Key_Down);
    ASSERT_TRUE(PumpUntil([&] { return Machine(1) < y1 - 0.02; }));
    ASSERT_TRUE(Still()) << "a held key that stopped repeating counts as let go";
    EXPECT_GT(Machine(1), y1 - 3.0);
    EXPECT_TRUE(pad->JogActive());

    // While the key repeats the jog goes on past the time a lost release is looked for.
    const double y2 = Machine(1);
    Key(QEvent::KeyPress, Qt::Key_Down);
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < CDlgJog::kKeyLostMs + 300) {
        Key(QEvent::KeyRelease, Qt::Key_Down, {}, true);
        Key(QEvent::KeyPress, Qt::Key_Down, {}, true);
        QTest::qWait(30);
    }
    EXPECT_TRUE(Moving());
    // Space halts at once.
    Tap(Qt::Key_Space);
    ASSERT_TRUE(Still());
    EXPECT_LT(Machine(1), y2 - 0.2);
}

TEST_F(JogPad, LeavingThePadEndsKeyboardJoggingAndItsJog)
{
    StartPad();
    Tap(Qt::Key_O);
    ASSERT_TRUE(PumpUntil([this] { return pad->StepMode() == 3; }));
    Key(QEvent::KeyPress, Qt::Key_Right);
    ASSERT_TRUE(PumpUntil([this] { return Moving(); }));
    // Escape gives the keyboard back to the main window: the next tick ends jogging and stops the jog.
    Key(QEvent::KeyPress, Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([this] { return !pad->JogActive(); }));
    ASSERT_TRUE(Still());
    EXPECT_FALSE(context->flags.load() & kFlagContinuousJog);
    // Not active: the keys are no longer the pad's.
    const double x = Machine(0);
    Tap(Qt::Key_Right);
    QTest::qWait(200);
    EXPECT_DOUBLE_EQ(Machine(0), x);
}

TEST_F(JogPad, PadKeysJogWhileHeld)
{
    Start();
    pad = JogPadOf(*app);
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(pad->Button(1070)->isVisibleTo(pad)) << "no fourth axis";
    EXPECT_FALSE(pad->Button(1072)->isVisibleTo(pad));
    // Step A with the pad's own key, then X+ and Z- by their keys: pressing one turns keyboard jogging on.
    QTest::mouseClick(pad->Button(CDlgJog::kStepA), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(pad->StepMode(), 0);
    const auto start = Where();
    for (int id : {1075, 1074}) {
        QTest::mousePress(pad->Button(id), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(Still());
        QTest::mouseRelease(pad->Button(id), Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_TRUE(pad->JogActive());
    EXPECT_NEAR(Machine(0), start[0] + kStepA, 1e-6);
    EXPECT_NEAR(Machine(2), start[2] - kStepA, 1e-6);
    // Continuous: Y- (its key 1082) moves until let go.
    QTest::mouseClick(pad->Button(CDlgJog::kContinuous), Qt::LeftButton, {}, QPoint(5, 5));
    CODCheckBox* down = pad->Button(1082);
    QTest::mousePress(down, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(PumpUntil([&] { return Machine(1) < start[1] - 0.03; }));
    QTest::mouseRelease(down, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(Still());
    const double y = Machine(1);
    QTest::qWait(200);
    EXPECT_DOUBLE_EQ(Machine(1), y);
    // The tips name the axis and direction from the machine's tables.
    QString tip;
    pad->GetToolTipText(pad->Button(1082), tip);
    EXPECT_EQ(tip, "Jogs the Y-axis in the negative direction\nJog Y-");
    pad->GetToolTipText(pad, tip);
    EXPECT_EQ(tip, "Jog Panel.  Hold Ctrl key to reposition window.\nJog Panel");
}

TEST_F(JogPad, EachDirectionKeyMovesItsAxisOnlyByAStepOrWhileHeld)
{
    Start();
    pad = JogPadOf(*app);
    ASSERT_NE(pad, nullptr);
    struct Case {
        int id;
        int axis;
        double sign;
        bool back;  // towards the end of the stroke the axis started at
    };
    // Y and Z start at the ends of their strokes: each goes away from it first, and back a shorter way. A
    // continuous jog runs on until the key is let go, however late a loaded machine lets it go: the way back
    // goes at the slow speed, so that coming late to the release it still falls far short of the end.
    const Case keys[] = {{1075, 0, 1, false}, {1078, 0, -1, true}, {1082, 1, -1, false},
                         {1080, 1, 1, true},  {1074, 2, -1, false}, {1073, 2, 1, true}};
    for (const int mode : {CDlgJog::kStepB, CDlgJog::kContinuous}) {
        const bool step = mode == CDlgJog::kStepB;
        QTest::mouseClick(pad->Button(mode), Qt::LeftButton, {}, QPoint(5, 5));
        for (const Case& key : keys) {
            SCOPED_TRACE(testing::Message() << "key " << key.id << (step ? " step" : " continuous"));
            if (!step) QTest::mouseClick(pad->Button(key.back ? CDlgJog::kSlow : CDlgJog::kMedium), Qt::LeftButton, {}, QPoint(5, 5));
            const double held = key.back ? 0.002 : 0.04;  // how far a continuous jog goes before the key is let go
            const auto before = Where();
            const auto moved = [&] { return key.sign * (Machine(key.axis) - before[key.axis]); };
            CODCheckBox* button = pad->Button(key.id);
            QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
            ASSERT_TRUE(step ? Still() : PumpUntil([&] { return moved() > held; }));
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
            ASSERT_TRUE(Still());
            if (step) {
                EXPECT_NEAR(moved(), kStepB, 1e-6);
            } else {
                EXPECT_GT(moved(), held);
                EXPECT_LT(moved(), 1.0) << "stopped soon after the release";
            }
            const auto after = Where();
            for (int other = 0; other < 3; ++other) {
                if (other == key.axis) continue;
                EXPECT_DOUBLE_EQ(after[other], before[other]) << "axis " << other;
            }
        }
    }
    EXPECT_EQ(context->limitAxes.load(), 0) << "no limit reached on the way";
}

TEST_F(JogPad, MachineJogButtonsJogThroughTheMonitor)
{
    StartPad();
    Tap(Qt::Key_B);
    ASSERT_TRUE(PumpUntil([this] { return pad->StepMode() == 1; }));
    const double x = Machine(0);
    // Button 5 (X+) held on the machine: a step at once and another at each repeat; none once let go.
    pad->SetJogButtonState(1u << 5);
    ASSERT_TRUE(PumpUntil([&] { return Machine(0) > x + 1.5 * kStepB; }));
    pad->SetJogButtonState(0);
    ASSERT_TRUE(Still());
    QTest::qWait(300);
    ASSERT_TRUE(Still());
    const double steps = (Machine(0) - x) / kStepB;
    EXPECT_NEAR(steps, std::round(steps), 1e-6) << "whole steps";
    const double after = Machine(0);
    QTest::qWait(300);
    EXPECT_DOUBLE_EQ(Machine(0), after);
    // Continuous: the jog lasts while the machine's button is held.
    Tap(Qt::Key_O);
    ASSERT_TRUE(PumpUntil([this] { return pad->StepMode() == 3; }));
    pad->SetJogButtonState(1u << 5);
    ASSERT_TRUE(PumpUntil([&] { return Machine(0) > after + 0.05; }));
    EXPECT_TRUE(Moving());
    pad->SetJogButtonState(0);
    ASSERT_TRUE(Still());
    EXPECT_LT(Machine(0), after + 1.0);
}

TEST_F(JogPad, AJogReachingALimitSwitchHalts)
{
    StartPad();
    Tap(Qt::Key_O);
    ASSERT_TRUE(PumpUntil([this] { return pad->StepMode() == 3; }));
    // Z is at its top: jogging up passes its upper limit, whose switch stops the jog at once.
    const double z = Machine(2);
    Key(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([&] { return Machine(2) > z; }));
    ASSERT_TRUE(Still());
    EXPECT_LT(Machine(2), z + 0.5) << "halted at the limit, short of the stroke";
    EXPECT_NE(context->limitAxes.load() & 0x4, 0);
    Key(QEvent::KeyRelease, Qt::Key_Plus, Qt::KeypadModifier);
    // Further up is refused; down, away from the switch, goes.
    Tap(Qt::Key_B);
    ASSERT_TRUE(PumpUntil([this] { return pad->StepMode() == 1; }));
    const double stopped = Machine(2);
    Tap(Qt::Key_Plus, Qt::KeypadModifier);
    QTest::qWait(150);
    EXPECT_DOUBLE_EQ(Machine(2), stopped);
    Tap(Qt::Key_Minus, Qt::KeypadModifier);
    ASSERT_TRUE(Still());
    EXPECT_NEAR(Machine(2), stopped - kStepB, 1e-6);
}

TEST_F(JogPad, NoJoggingWhileAProgramRuns)
{
    Start();
    pad = JogPadOf(*app);
    ASSERT_TRUE(RunProgram("G91 G1 X1 F5\n"));
    ASSERT_TRUE(PumpUntil([this] { return context->flags.load() & kFlagRunning; }));
    EXPECT_FALSE(pad->SetJogActive(true));
    StopRun(context);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(pad->SetJogActive(true));
}

TEST_F(JogPad, SettingsAreHeldToWhatThePadCanUseWhenRead)
{
    Start();
    struct Case {
        const char* key;
        const char* text;
    };
    // A damaged INI: steps far past the largest step or not numbers, indexes outside their tables.
    rig->WriteProgramIni("JogSettings", "JogSteps", "25 -1 0.02");
    rig->WriteProgramIni("JogSettings", "JogSpeeds", "fast 2 3");
    rig->WriteProgramIni("JogSettings", "StepMode", "9");
    rig->WriteProgramIni("JogSettings", "JogSpeed", "-4");
    rig->WriteProgramIni("JogSettings", "MaxJogDist", "7");
    JogValues v = ReadJogValues(context);
    EXPECT_EQ(v.maxJogDist, 1.0);
    EXPECT_EQ(v.steps, (std::array<double, 3>{1.0, context->minDist, 0.02}));
    EXPECT_EQ(v.speeds, JogValues::kDefaultSpeeds);
    EXPECT_EQ(v.stepMode, 3);
    EXPECT_EQ(v.speedIndex, 1);
    rig->WriteProgramIni("JogSettings", "JogSpeeds", "0 5 900");
    rig->WriteProgramIni("JogSettings", "MaxJogDist", "");
    rig->WriteProgramIni("JogSettings", "StepMode", "2");
    v = ReadJogValues(context);
    EXPECT_EQ(v.speeds, (std::array<double, 3>{context->minFeed, 5, context->maxFeed}));
    EXPECT_EQ(v.steps[0], 0.5) << "the default largest step";
    EXPECT_EQ(v.stepMode, 2);
}

TEST_F(JogPad, SettingsDialogKeepsSpeedsAndStepsWithinTheirLimits)
{
    StartPad();
    OnDialog<CDlgJogSet>([](CDlgJogSet& d) {
        EXPECT_EQ(Ctl<QLineEdit>(d, CDlgJogSet::kSlowField)->text(), "1");
        EXPECT_EQ(Ctl<QLineEdit>(d, CDlgJogSet::kStepBField)->text(), "0.01");
        Type(d, CDlgJogSet::kFastField, "40");
        Type(d, CDlgJogSet::kStepAField, "0.002");
        Type(d, CDlgJogSet::kStepCField, "3");
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::JogSettings));
    EXPECT_EQ(rig->ReadProgramIni("JogSettings", "JogSpeeds"), "1 12 40");
    EXPECT_EQ(rig->ReadProgramIni("JogSettings", "JogSteps"), "0.002 0.01 0.5");
    EXPECT_EQ(pad->Values().steps[2], 0.5);
    EXPECT_TRUE(pad->JogActive());
    // The modes and speed are kept with the window state.
    ASSERT_TRUE(Run(cmd::ActivateJog));
    ASSERT_TRUE(PumpUntil([this] { return Focused(); }));
    Tap(Qt::Key_A);
    Tap(Qt::Key_S);
    ASSERT_TRUE(PumpUntil([this] { return pad->StepMode() == 0 && pad->SpeedIndex() == 0; }));
    frame->SerializeWindowState(true);
    EXPECT_EQ(rig->ReadProgramIni("JogSettings", "StepMode"), "0");
    EXPECT_EQ(rig->ReadProgramIni("JogSettings", "JogSpeed"), "0");
    EXPECT_EQ(context->linearFeed, 1.0) << "the slow speed is the jog feed";
}

}  // namespace
