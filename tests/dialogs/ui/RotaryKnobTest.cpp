// The override knob: its two mappings, the range it keeps, dragging, its step buttons and its number box.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "dialogs/operating/CRotaryWnd.h"
#include "tests/support/QtTestMain.h"

namespace {

// The travel covers 270 degrees and leaves a quarter turn open at the bottom. A point inside that
// gap gives the end on its own side: (80, 200) gives 0 and (120, 200) gives 270.
TEST(KnobMapping, ValueFromPointRunsClockwiseOverTheTopWithADeadZoneAtTheBottom)
{
    // Pixels with y growing downwards, so (100, 0) lies above the centre and (100, 200) below it.
    struct Case {
        int x, y;
        int expected;
        const char* where;
    };
    // A knob of 0 .. 270 centred at (100, 100): one unit per degree from the lower left (57.3 degrees to the
    // radian, truncated: the top reads 134, straight down falls just left of the bottom).
    const Case cases[] = {
        {0, 200, 0, "lower left (135 degrees)"},     {0, 100, 45, "left"},
        {100, 0, 134, "top"},                          {200, 100, 225, "right"},
        {200, 200, 270, "lower right (45 degrees)"},  {100, 200, 0, "straight down"},
        {120, 200, 270, "dead zone right of the bottom"}, {80, 200, 0, "dead zone left of the bottom"},
        {100, 100, 270, "the centre counts as one pixel down and right"},
    };
    for (const Case& c : cases) EXPECT_EQ(KnobValueFromPoint(0, 270, 100, 100, c.x, c.y), c.expected) << c.where;
    // The feed knob's range: the top is just short of 100 percent.
    EXPECT_EQ(KnobValueFromPoint(0, 200, 32, 32, 32, 0), 99);
    // A range that does not start at 0: the left is 45 of 270 degrees, a sixth of the span of 100,
    // so 50 + 16.67 is cut to 66.
    EXPECT_EQ(KnobValueFromPoint(50, 150, 32, 32, 0, 32), 66);
}

// The inverse mapping, from a value to the indicator's place. The angle grows evenly from the
// minimum to the maximum, and x and y are the centre plus radius times cosine and sine, cut to
// whole pixels: at 0, 50 + 20 * cos(2.36) is 35.8 and reads 35.
TEST(KnobMapping, PointFromValueAndTheParkedEnds)
{
    struct Case {
        int value;
        // Parking moves the two ends to straight below the centre, at (50, 69), and leaves a value
        // between them, such as 50, where it was.
        bool park;
        QPoint expected;
    };
    // 0 .. 100 about (50, 50) at radius 20: 2.36 rad at the minimum, 7.07 rad at the maximum.
    const Case cases[] = {
        {0, false, {35, 64}},  {100, false, {64, 64}}, {50, false, {50, 30}},
        {0, true, {50, 69}},   {100, true, {50, 69}},  {50, true, {50, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KnobPointFromValue(0, 100, c.value, 50, 50, 20, c.park), c.expected) << c.value << " park " << c.park;
    // A knob without a range has nowhere else to go.
    EXPECT_EQ(KnobPointFromValue(7, 7, 7, 50, 50, 20, false), QPoint(35, 64));
}

// Builds a small dialog around a feed knob. The controls carry their numeric ids as object names,
// and those are the names Attach is given, so they have to exist before it is called. The dialog
// is the Qt parent of them all and deletes them.
class KnobWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        dialog.resize(200, 200);
        auto* minus = new QPushButton("-5", &dialog);
        minus->setObjectName("1061");
        minus->setGeometry(10, 150, 20, 18);
        auto* plus = new QPushButton("5", &dialog);
        plus->setObjectName("1077");
        plus->setGeometry(70, 150, 20, 18);
        auto* box = new QLineEdit(&dialog);
        box->setObjectName("1081");
        box->setGeometry(32, 150, 36, 18);
        knob = new CFeedrateRotary(&dialog);
        knob->setObjectName("1085");
        knob->move(10, 10);
        // The ids go in the order number box, minus button, plus button. Swapping the last two
        // would turn the step signs round.
        attached = knob->Attach(&dialog, 1081, 1061, 1077, 162);
        dialog.show();
        QCoreApplication::processEvents();
    }

    QWidget dialog;
    CRotaryWnd* knob = nullptr;
    // Attach's answer, kept from SetUp so that a test can assert it.
    bool attached = false;
};

TEST_F(KnobWidget, AttachTakesTheDialogsControlsAndTheStepsFromTheirCaptions)
{
    ASSERT_TRUE(attached);
    EXPECT_EQ(knob->size(), QSize(64, 64)) << "sized to its face";
    ASSERT_NE(knob->MinusButton(), nullptr);
    EXPECT_EQ(knob->MinusButton()->StepSize(), -5);
    EXPECT_EQ(knob->PlusButton()->StepSize(), 5);
    // The fixture made a plain QPushButton, while the knob hands out a CRotaryBtn. Equal geometry
    // shows that it stands exactly where the dialog had its button.
    EXPECT_EQ(knob->MinusButton()->geometry(), QRect(10, 150, 20, 18));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1081"), knob->NumberBox());
    EXPECT_EQ(knob->NumberBox()->text(), "100");
    QWidget lacking;
    CSpindleRotary lone(&lacking);
    // None of the ids exists in this dialog, so Attach reports failure.
    EXPECT_FALSE(lone.Attach(&lacking, 1, 2, 3, 162));
}

TEST_F(KnobWidget, SetValueHoldsTheRangeAndTellsOnlyChanges)
{
    std::vector<int> told;
    // Records what the virtual ValueChanged hook is told. A local class cannot capture the vector,
    // so it gets its address.
    struct Spy final : CRotaryWnd {
        std::vector<int>* told;
        Spy(std::vector<int>* t) : CRotaryWnd(50, 150), told(t) {}
        void ValueChanged(int v) override { told->push_back(v); }
    } spy(&told);
    // Each row starts from the value the row before it left. 0x8000 | 120 is 32888, well over the
    // maximum, yet it is held at the minimum of 50, as a negative 16 bit number would be.
    const std::pair<int, int> cases[] = {{120, 120}, {120, 120}, {250, 150}, {20, 50}, {0x8000 | 120, 50},
                                         {-3, 50},   {99, 99}};
    for (const auto& [given, kept] : cases) EXPECT_EQ(spy.SetValue(given), kept) << given;
    // Seven calls, four reports: the second 120 is no change, and after 20 was raised to 50 the
    // next two rows stay at 50 as well.
    EXPECT_EQ(told, (std::vector<int>{120, 150, 50, 99}));
    // A narrower range takes the value with it.
    spy.SetMaximum(80);
    EXPECT_EQ(spy.Value(), 80);
}

TEST_F(KnobWidget, DraggingTurnsTowardsThePointerAtMostFiveAtATime)
{
    std::vector<int> values;
    QObject::connect(knob, &CRotaryWnd::valueChanging, [&values](int id, int v) {
        EXPECT_EQ(id, 1085);
        values.push_back(v);
    });
    // Starts outside the knob's range, so a dragEnded that never came could not pass for a real
    // value.
    int ended = -1;
    QObject::connect(knob, &CRotaryWnd::dragEnded, [&ended](int, int v) { ended = v; });
    // From 100 to the far right (the lower right: the maximum).
    QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(32, 32));
    QTest::mouseMove(knob, QPoint(63, 63));
    // One move is sent, but the knob takes many small steps to get there, so events are pumped
    // until it arrives.
    ASSERT_TRUE(PumpUntil([&] { return knob->Value() == 200; }));
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(63, 63));
    EXPECT_EQ(ended, 200);
    // From 100 to 200 at no more than 5 a step takes at least 20 reports.
    ASSERT_GE(values.size(), 20u);
    // Starts at the value before the drag, so the first step is measured too.
    int last = 100;
    for (int v : values) {
        EXPECT_LE(std::abs(v - last), 5);
        last = v;
    }
    EXPECT_EQ(values.back(), 200);
    EXPECT_FALSE(knob->Dragging());
    // Ctrl+click: 100 percent at once.
    QTest::mouseClick(knob, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    // By its position alone, the upper left corner would stand for 66 (90 of 270 degrees in 0 ..
    // 200), so 100 can come only from the Ctrl key.
    EXPECT_EQ(knob->Value(), 100);
}

TEST_F(KnobWidget, StepButtonsRepeatWhileHeldOnThem)
{
    CRotaryBtn* plus = knob->PlusButton();
    QTest::mousePress(plus, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(knob->Value(), 105) << "a press steps at once";
    // 115 is two repeats beyond the first step to 105.
    ASSERT_TRUE(PumpUntil([&] { return knob->Value() >= 115; })) << "and again every 100 ms";
    QTest::mouseRelease(plus, Qt::LeftButton, {}, QPoint(5, 5));
    // Read after the release, because the number of repeats made by then depends on timing.
    const int held = knob->Value();
    // Longer than two repeat periods, so a timer left running would show.
    QTest::qWait(250);
    EXPECT_EQ(knob->Value(), held) << "released: no more steps";
    QTest::mouseClick(knob->MinusButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(knob->Value(), held - 5);
}

TEST_F(KnobWidget, NumberBoxTakesDigitsAndStepsByOne)
{
    QLineEdit* box = knob->NumberBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "2x5y0");
    // The box accepts 250 although the knob ends at 200; the range is applied when the text is
    // taken, and the box is then rewritten.
    EXPECT_EQ(box->text(), "250") << "letters are ignored";
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(knob->Value(), 200);
    EXPECT_EQ(box->text(), "200");
    // In the box the minus key is a step and not a character: two presses take 200 to 198,
    // whatever the step buttons' size.
    QTest::keyClick(box, Qt::Key_Minus);
    QTest::keyClick(box, Qt::Key_Minus);
    EXPECT_EQ(knob->Value(), 198);
    // Leaving the box after typing sets the knob too.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "75");
    box->clearFocus();
    EXPECT_EQ(knob->Value(), 75);
}

TEST_F(KnobWidget, TheGreyedLookCannotBeTurned)
{
    knob->SetEnabledLook(false);
    EXPECT_FALSE(knob->isEnabled());
    EXPECT_FALSE(knob->PlusButton()->isEnabled());
    QTest::mouseClick(knob->PlusButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(knob, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    // Greying stops the user, not the program: a value set meanwhile is held and is still there
    // once the knob is enabled again.
    knob->SetValue(140);
    knob->SetEnabledLook(true);
    EXPECT_TRUE(knob->PlusButton()->isEnabled());
    EXPECT_EQ(knob->Value(), 140);
}

TEST(SpindleDial, ParksItsEndsStraightDown)
{
    TestApplication();
    QWidget dialog;
    auto* box = new QLineEdit(&dialog);
    box->setObjectName("10");
    for (const auto& [id, caption] : {std::pair<int, const char*>{11, "-1"}, {12, "1"}})
        (new QPushButton(caption, &dialog))->setObjectName(QString::number(id));
    // Declared after the dialog and so destroyed before it. The other way round, the dialog would
    // delete a child that lives on the stack.
    CSpindleDial dial(&dialog);
    EXPECT_TRUE(dial.Attach(&dialog, 10, 11, 12, 162));
    // The dial uses the parked form of the indicator mapping, where both ends point straight down.
    EXPECT_TRUE(dial.Parked());
    EXPECT_EQ(dial.IndicatorRadius(), 28);
    EXPECT_EQ(dial.Value(), 100) << "0 .. 100, starting at 100";
    EXPECT_EQ(dial.MinusButton()->StepSize(), -1);
}

}  // namespace
