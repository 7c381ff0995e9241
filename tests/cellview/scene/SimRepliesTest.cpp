// The 3D control's replies: parsed within bounds, and acted on only with the simulated controller.
#include "cellview/scene/SimReplies.h"

#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/controllers/TestController.h"
#include "core/testing/RecordingOperator.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SimReplyParse, ValueSlotsStartClearedAndLongWordsAreTakenWhole)
{
    struct Case {
        std::string text;
        std::string word;
        long machine;
        std::array<long, 4> values;
    } cases[] = {
        {"SETJOINT 1 -25400 12700 0 5", "SETJOINT", 1, {-25400, 12700, 0, 5}},
        {"SETJOINT 1 -25400", "SETJOINT", 1, {-25400, 0, 0, 0}},
        {"IMPACT 1 10 abc 30 40", "IMPACT", 1, {10, 0, 0, 0}},
        {"IMPACT x 10 20", "IMPACT", 0, {0, 0, 0, 0}},
        {"  SETJOINT\t1  7 8", "SETJOINT", 1, {7, 8, 0, 0}},
        {"SETJOINT 1 99999999999999999999999 2", "SETJOINT", 1, {0, 0, 0, 0}},
        {std::string("SETJOINT 1 5\0 6 7", 18), "SETJOINT", 1, {5, 0, 0, 0}},
        {"", "", 0, {0, 0, 0, 0}},
        // A reply word far longer than any buffer: the word is taken whole, the values still follow.
        {std::string(5000, 'W') + " 1 3 4", std::string(5000, 'W'), 1, {3, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        const SimReply r = ParseSimReply(c.text);
        EXPECT_EQ(r.word, c.word) << c.text.substr(0, 40);
        EXPECT_EQ(r.machine, c.machine) << c.text.substr(0, 40);
        EXPECT_EQ(r.values, c.values) << c.text.substr(0, 40);
    }
}

struct Replies : ::testing::Test {
    void SetUp() override
    {
        RegisterTestController();
        context.clock = &clock;
        ASSERT_EQ(InitMachineContext(&context, kControllerTest), 1);
        context.controllerType = 3;
        SetOperator(&op);
    }
    void TearDown() override
    {
        SetOperator(nullptr);
        ShutdownMachineContext(&context);
        SetMachineContext(nullptr);
    }
    double Axis(int i) { return context.axes[std::size_t(i)].position.load(); }
    plat::VirtualClock clock{plat::VirtualClock::Mode::AutoAdvance};
    MachineContext context;
    RecordingOperator op;
};

TEST_F(Replies, SetJointMovesTheAxesInInches)
{
    HandleSimReply(&context, "SETJOINT 1 -25400 12700 -6350");
    EXPECT_DOUBLE_EQ(Axis(0), 1.0);
    EXPECT_DOUBLE_EQ(Axis(1), 0.5);
    EXPECT_DOUBLE_EQ(Axis(2), -0.25);
    EXPECT_EQ(context.axes[0].positionChanged.load(), 1);
    // A short reply: the missing values are 0.
    HandleSimReply(&context, "SETJOINT 1 2540");
    EXPECT_DOUBLE_EQ(Axis(0), -0.1);
    EXPECT_DOUBLE_EQ(Axis(1), 0.0);
    EXPECT_TRUE(op.Boxes().empty());
}

TEST_F(Replies, AnImpactStopsTheRunOrShowsWhyAndMovesBack)
{
    // No program running: the stop code's text, and the axes still go to the reported position.
    HandleSimReply(&context, "IMPACT 1 -12700 0 0");
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, "Operator Requested Stop.\nThe Vise must be closed.");
    EXPECT_DOUBLE_EQ(Axis(0), 0.5);
    EXPECT_EQ(context.stopCode.load(), 0);

    // A run: the stop code, no box.
    context.flags.store(kFlagRunning);
    struct Case {
        const char* text;
        int code;
    } cases[] = {{"IMPACTSETJOINT 1 0 0 0", 53}, {"IMPACT 1 0 0 0", 54}, {"IMPACT3 1 0 0 0", 2}};
    for (const Case& c : cases) {
        context.stopCode.store(0);
        HandleSimReply(&context, c.text);
        EXPECT_EQ(context.stopCode.load(), c.code) << c.text;
    }
    EXPECT_EQ(op.Boxes().size(), 1u);
    context.flags.store(0);

    // The router keeps the first value and answers every other impact with stop code 2.
    EXPECT_EQ(ImpactStopCode("IMPACT", {false, true}), 2);
    EXPECT_EQ(ImpactStopCode("IMPACTSETJOINT", {false, true}), 53);
    HandleSimReply(&context, "SETJOINT 1 25400 0 0", {false, true});
    EXPECT_DOUBLE_EQ(Axis(0), 1.0);
}

// Before the cell has accepted any position since its layout was loaded its impacts carry no values: the stop and
// its code as ever, and the machine stays where it stands (a start with the carriage in the tailstock).
TEST_F(Replies, AnImpactWithoutValuesStopsButMovesNothing)
{
    context.axes[0].position.store(0.3);
    context.axes[1].position.store(1.2);
    EXPECT_EQ(HandleSimReply(&context, "IMPACT3 1"), SimReplyEffect::Impact);
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, "Operator Requested Stop");
    EXPECT_DOUBLE_EQ(Axis(0), 0.3);
    EXPECT_DOUBLE_EQ(Axis(1), 1.2);

    context.flags.store(kFlagRunning);
    for (const char* text : {"IMPACT3 1", "IMPACTSETJOINT 1", "IMPACT 1 "}) {
        context.stopCode.store(0);
        HandleSimReply(&context, text);
        EXPECT_NE(context.stopCode.load(), 0) << text;
        EXPECT_DOUBLE_EQ(Axis(0), 0.3) << text;
        EXPECT_DOUBLE_EQ(Axis(1), 1.2) << text;
    }
    context.flags.store(0);
    HandleSimReply(&context, "SETJOINT 1");
    EXPECT_DOUBLE_EQ(Axis(0), 0.3);
}

// The program puts the machine where it already stands right after it loaded the cell (a start after a run stopped in
// the stock): whatever impact the cell answers to that is taken as no motion's, with no stop, no box and no move, run
// or not. The same replies outside that placement stop as ever.
TEST_F(Replies, ThePlacementAfterALoadTakesNoImpact)
{
    SimReplyRules placing;
    placing.placement = true;
    context.axes[2].position.store(-4.1);
    for (const unsigned flags : {0u, unsigned(kFlagRunning)}) {
        context.flags.store(flags);
        for (const char* text : {"IMPACTSETJOINT 1", "IMPACT 1", "IMPACT3 1", "IMPACTSETJOINT 1 0 0 -1000"}) {
            SCOPED_TRACE(text);
            EXPECT_EQ(HandleSimReply(&context, text, placing), SimReplyEffect::None);
            EXPECT_EQ(context.stopCode.load(), 0);
            EXPECT_DOUBLE_EQ(Axis(2), -4.1);
        }
    }
    context.flags.store(0);
    EXPECT_TRUE(op.Boxes().empty());
    EXPECT_EQ(HandleSimReply(&context, "IMPACTSETJOINT 1"), SimReplyEffect::Impact);
    EXPECT_EQ(op.Boxes().size(), 1u);
}

// A lathe's move out of the stock or away from it, which its cell answers with "IMPACTSETJOINT" while the stopped tool
// is still in the stock: no stop, no box, and the machine stays where the move put it, run or jog. The chuck's and the
// tailstock's impacts stop as ever.
TEST_F(Replies, AMoveOutOfTheStockTakesNoImpact)
{
    SimReplyRules leaving;
    leaving.leavesStock = true;
    context.axes[0].position.store(0.3);
    context.axes[1].position.store(1.2);
    for (const unsigned flags : {0u, unsigned(kFlagRunning)}) {
        context.flags.store(flags);
        EXPECT_EQ(HandleSimReply(&context, "IMPACTSETJOINT 1 -2540 25400 0", leaving), SimReplyEffect::None);
        EXPECT_EQ(context.stopCode.load(), 0);
        EXPECT_DOUBLE_EQ(Axis(0), 0.3);
        EXPECT_DOUBLE_EQ(Axis(1), 1.2);
    }
    EXPECT_TRUE(op.Boxes().empty());
    for (const char* text : {"IMPACT 1 -2540 25400 0", "IMPACT3 1 -2540 25400 0"}) {
        context.stopCode.store(0);
        EXPECT_EQ(HandleSimReply(&context, text, leaving), SimReplyEffect::Impact) << text;
        EXPECT_NE(context.stopCode.load(), 0) << text;
    }
    context.flags.store(0);
}

TEST_F(Replies, AJogStopsWhereItMeetsTheWorkSilentlyOnlyWhileTheToolIsTouchedOntoIt)
{
    SimReplyRules touching;
    touching.surfaceTouch = true;
    // The tool wizard's touch: the jog lowering Z stops, the axes take the reply's values, no word. X stands
    // within the reply's rounding of its value and stays exactly where it is.
    context.axes[0].position.store(1.00001);
    context.jogMode = 0;
    ASSERT_TRUE(JogAxes(&context, 0x4, 0x4));
    ASSERT_TRUE(GetMovingAxes(&context, 0xF));
    EXPECT_EQ(HandleSimReply(&context, "IMPACTSETJOINT 1 -25400 0 -12700 100 0 0 0 0 0 0 0 0", touching),
              SimReplyEffect::Touched);
    EXPECT_FALSE(GetMovingAxes(&context, 0xF));
    EXPECT_DOUBLE_EQ(Axis(0), 1.00001);
    EXPECT_DOUBLE_EQ(Axis(2), -0.5);
    EXPECT_TRUE(op.Boxes().empty());
    EXPECT_EQ(context.stopCode.load(), 0);
    // An axis the jog moved away from the reply's value goes back to it.
    context.axes[1].position.store(0.3);
    EXPECT_EQ(HandleSimReply(&context, "IMPACTSETJOINT 1 -25400 2540 -12700", touching), SimReplyEffect::Touched);
    EXPECT_DOUBLE_EQ(Axis(1), 0.1);

    // Any other time a jog into an obstacle stops before the operator is told why.
    ASSERT_TRUE(JogAxes(&context, 0x1, 0));
    EXPECT_EQ(HandleSimReply(&context, "IMPACTSETJOINT 1 0 0 0"), SimReplyEffect::Impact);
    EXPECT_FALSE(GetMovingAxes(&context, 0xF));
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, "Operator Requested Stop.\nAn Impact has occured.");

    // A run that drives the tool onto the work has crashed it, touch page or not; the vise's impact is never a touch.
    context.flags.store(kFlagRunning);
    EXPECT_EQ(HandleSimReply(&context, "IMPACTSETJOINT 1 0 0 -25400", touching), SimReplyEffect::Impact);
    EXPECT_EQ(context.stopCode.load(), 53);
    EXPECT_DOUBLE_EQ(Axis(2), -1.0);
    context.flags.store(0);
    EXPECT_EQ(HandleSimReply(&context, "IMPACT 1 0 0 0", touching), SimReplyEffect::Impact);
    EXPECT_EQ(op.Boxes().size(), 2u);
}

TEST_F(Replies, ARealMachineIsNeverMovedByTheCell)
{
    context.controllerType = 1;
    SimReplyRules touching;
    touching.surfaceTouch = true;
    HandleSimReply(&context, "SETJOINT 1 -25400 0 0");
    HandleSimReply(&context, "IMPACT 1 -25400 0 0");
    EXPECT_EQ(HandleSimReply(&context, "IMPACTSETJOINT 1 -25400 0 0", touching), SimReplyEffect::None);
    EXPECT_DOUBLE_EQ(Axis(0), 0.0);
    EXPECT_TRUE(op.Boxes().empty());
}

}  // namespace
