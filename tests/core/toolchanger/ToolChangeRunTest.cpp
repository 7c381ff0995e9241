// Tool changes run through the engine on the emulated board: the whole change as a golden trace, the short
// paths, the reference tool by hand, sensors that disagree, and changes that are refused.
#include "AtcRunRig.h"

#include "core/base/EngineErrors.h"
#include "core/machine/HardwareIO.h"
#include "core/testing/RecordingCellModel.h"

#include <gtest/gtest.h>

#include <chrono>

#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// Tool 3 lives in station 2; tool 1 (station 1) is in the spindle.
void ToolThreeInStationTwo(AtcRunRig& rig)
{
    AtcRig::stations()[3] = 2;
    rig.State().stationTool[1] = 3;
    rig.State().stationTool[2] = 0;
}

class ToolChangeRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(rig.SetUp(), 1); }
    void TearDown() override
    {
        for (int n = 0; n <= 20; ++n) AtcRig::stations()[static_cast<std::size_t>(n)] = RigToolStation(n);
    }
    AtcRunRig rig;
};

TEST_F(ToolChangeRun, TheWholeChangeFromStationOneToStationTwo)
{
    ToolThreeInStationTwo(rig);
    EXPECT_EQ(rig.Run("M6 T3\n"), 1);
    const Trace expected{
        "length offset 0",
        "atc mark 1",
        "atc soft limits suspend",
        "rapid Z0",
        // The spindle's tool 1 back into station 1.
        "rapid X-0.5 Y-0.5",
        "atc air wait",
        "atc output station 1 up (wait for sensor)",
        "rapid Z-3",
        "atc spindle stop wait",
        "rapid X-1",
        "atc check tool in position",
        "atc air wait",
        "atc output drawbar open",
        "atc delay 100 check drawbar open",
        "atc air wait",
        "atc output station 1 down",
        "atc delay 200 check station 1 down",
        "tool 0",
        "atc spindle station none",
        // Tool 3 out of station 2 (Y stays: both stations lie on one line).
        "rapid X-2",
        "rapid Z-2",
        "atc air wait",
        "atc output station 2 up",
        "atc delay 200 check station 2 up",
        "atc air wait",
        "atc output drawbar clamp",
        "atc delay 100 check drawbar clamp",
        "atc check tool in spindle",
        "tool 3",
        "atc spindle station 2",
        "atc check tool in position",
        "rapid Z-3",
        "rapid X-1.5",
        "atc air wait",
        "atc output station 2 down",
        "atc delay 200 check station 2 down",
        "rapid Z0",
        "rapid X-4 Y-3",
        "atc soft limits restore",
        "atc mark 0",
    };
    EXPECT_EQ(rig.trace, expected);
    EXPECT_EQ(rig.State().spindleStation.load(), 1);
    EXPECT_EQ(rig.context.currentTool.load(), 3);
    EXPECT_TRUE(rig.Board().ToolInSpindle());
    EXPECT_TRUE(rig.Board().StationHoldsTool(0)) << "tool 1 is back in station 1";
    EXPECT_FALSE(rig.Board().StationHoldsTool(1));
    for (int o = 0; o < 12; ++o) EXPECT_FALSE(rig.Board().Output(o)) << o;
}

TEST_F(ToolChangeRun, ALineListChangesToolsLikeAProgram)
{
    // The dialogs' "M6T%d" runs as a list of lines, which is flagged like a runtime estimate.
    ToolThreeInStationTwo(rig);
    rig.State().plannedStationTool = {};
    SetMachineFlags(&rig.context, kFlagEstimate, 1);
    EXPECT_EQ(rig.Run("M6T3\n"), 1);
    SetMachineFlags(&rig.context, kFlagEstimate, 0);
    EXPECT_EQ(rig.Started("atc mark").size(), 2u);
    EXPECT_EQ(rig.State().spindleStation.load(), 1);
    EXPECT_EQ(rig.context.currentTool.load(), 3);
    EXPECT_TRUE(rig.Board().ToolInSpindle());
}

TEST_F(ToolChangeRun, TheSameToolRaisesZAndEndsWithoutTouchingTheStations)
{
    EXPECT_EQ(rig.Run("M3\nM6 T1 X-3 Y-2\n"), 1);
    EXPECT_EQ(rig.trace, (Trace{"spindle 1", "length offset 0", "atc mark 1", "atc soft limits suspend", "rapid Z0",
                                "spindle 0", "spindle 1", "atc soft limits restore", "atc mark 0"}))
        << "no station action and no move to the block's end point";
}

TEST(ToolChangeRunTable, TheReferenceToolByHand)
{
    const std::string blanks(20, ' ');
    struct Case {
        const char* name;
        std::string line;
        bool spindleHoldsTool;
        Trace expected;
    } cases[] = {
        {"the same tool with Q1234 does nothing", "M6 T1 Q1234", true, {"length offset 0"}},
        {"inserted into an empty spindle", "M6T0" + blanks + "Q1234", false,
         {"length offset 0", "atc mark 1", "atc soft limits suspend", "rapid Z0", "atc air wait",
          "atc output drawbar open (wait for sensor)", "atc reference tool insert", "atc soft limits restore",
          "atc mark 0"}},
        {"removed", "M6T0" + blanks + "Q4321", true,
         {"length offset 0", "atc mark 1", "atc soft limits suspend", "rapid Z0", "atc reference tool remove",
          "atc air wait", "atc output drawbar clamp (wait for sensor)", "atc soft limits restore", "atc mark 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtcRunRig rig;
        ASSERT_EQ(rig.SetUp(), 1);
        rig.Board().SetToolInSpindle(c.spindleHoldsTool);
        if (c.line.find("T0") != std::string::npos) {
            rig.context.currentTool = 0;
            rig.State().spindleStation = kAtcNoStation;
        }
        rig.context.switchState = 0x1;  // the operator's E-stop is pressed, then released at once
        rig.op.OnAtcPoll([&](int poll) { rig.context.switchState = poll == 0 ? 0x1 : 0; });
        EXPECT_EQ(rig.Run(c.line + "\n"), 1) << rig.ErrorText();
        EXPECT_EQ(rig.trace, c.expected);
        EXPECT_EQ(rig.Board().Output(10), false) << "the drawbar ends clamped";
    }
}

TEST(ToolChangeRunTable, SensorsThatDisagreeStopTheChange)
{
    struct Case {
        const char* name;
        void (*fault)(emu::EmulatedAccessoryBoard&);
        std::string program;
        int stop;
        std::string text;
        std::string last;
    } cases[] = {
        {"station 1 does not rise", [](emu::EmulatedAccessoryBoard& b) { b.FailSensor(16, true); }, "M6 T2", 28,
         "Error raising or lowering tool station", "atc output station 1 up (wait for sensor)"},
        {"the drawbar does not open", [](emu::EmulatedAccessoryBoard& b) { b.FailSensor(20, true); }, "M6 T2", 28,
         "Error opening/closing draw bar", "atc delay 100 check drawbar open"},
        {"the tool is not in position", [](emu::EmulatedAccessoryBoard& b) { b.ForceSensor(5, 1); }, "M6 T2", 33,
         "", "atc check tool in position"},
        {"station 2 is empty", [](emu::EmulatedAccessoryBoard& b) { b.SetStationHoldsTool(1, false); }, "M6 T2", 34,
         "", "atc check tool in spindle"},
        {"the spindle keeps its tool", [](emu::EmulatedAccessoryBoard& b) { b.ForceSensor(0, 1); }, "M6 T7", 35, "",
         "atc check spindle empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtcRunRig rig;
        ASSERT_EQ(rig.SetUp(), 1);
        AtcRig::stations()[7] = 0;   // tool 7 has no station: the change only empties the spindle
        c.fault(rig.Board());
        EXPECT_EQ(rig.Run(c.program + "\n"), c.stop);
        EXPECT_EQ(rig.ErrorText(), c.text);
        ASSERT_FALSE(rig.trace.empty());
        EXPECT_EQ(rig.trace.back(), c.last);
        AtcRig::stations()[7] = 7;
    }
}

TEST_F(ToolChangeRun, WhatWasDoneBeforeAStopStays)
{
    rig.Board().SetStationHoldsTool(1, false);
    EXPECT_EQ(rig.Run("M6 T2\n"), 34);
    EXPECT_EQ(rig.State().spindleStation.load(), kAtcNoStation) << "tool 1 went back before the pick-up failed";
    EXPECT_EQ(rig.context.currentTool.load(), 0);
    EXPECT_TRUE(rig.Board().StationHoldsTool(0));
}

// In simulation the 3D cell's model is the machine the sensors read. A change from an empty spindle to tool 1, whose
// holder sits in station 1: where the spindle stands at station 1's marker as the station rises, the holder comes into
// the spindle; at a station never taught the spindle stands elsewhere, the holder stays in its station and the change
// stops there, leaving the spindle empty and no station in use, as the model has it (the holder once jumped into the
// spindle, which then counted as station 1's tool until the tool-in-position check stopped the change).
TEST(ToolChangeRunTable, InSimulationTheToolStaysInAStationTheSpindleNeverReached)
{
    struct Case {
        const char* name;
        bool reachesStation;
        int stop;
        int spindleStation;
        int tool;
        int holderParent;
    } cases[] = {
        {"the spindle at station 1", true, 1, 0, 1, 100},
        {"station 1 never taught", false, 34, kAtcNoStation, 0, 301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtcRunRig rig(false);
        RecordingCellModel model;
        ScopedCellModel use(&model);
        for (int s = 0; s < 4; ++s) {
            model.Attach(301 + s, 101 + s);
            model.SetVertex(311 + s, 1, {0.1 + s, 0.2, 0.3});
        }
        model.SetVertex(500, 1, {0.5, 0.2, 0.3});
        if (c.reachesStation)
            model.OnCall([&model](const std::string& call) {
                if (call == "joint 301 0 0.053 0") model.SetVertex(500, 1, {0.1, 0.2, 0.3});
            });
        ASSERT_EQ(rig.SetUp(true), 1);
        SetSimulatedSensorsAllowed(true);
        rig.State().spindleStation = kAtcNoStation;
        rig.State().stationTool[0] = 1;
        rig.context.currentTool = 0;
        EXPECT_EQ(rig.Run("M6 T1\n"), c.stop);
        EXPECT_EQ(rig.State().spindleStation.load(), c.spindleStation);
        EXPECT_EQ(rig.context.currentTool.load(), c.tool);
        EXPECT_EQ(rig.State().stationTool[0].load(), 1);
        EXPECT_TRUE(model.HoldsPart(c.holderParent, 101));
        model.OnCall(nullptr);
    }
}

TEST_F(ToolChangeRun, TheTravelCheckRestsOnlyWhileAToolChanges)
{
    // Station 4 (X -4, and -3.5 to enter it) lies beyond the soft limit X -3.
    rig.context.axes[0].softLimitNeg = -3;
    rig.Fixture().machinePosition[0] = rig.context.axes[0].position = -2;
    rig.Board().SetStationHoldsTool(3, true);
    rig.State().stationTool[3] = 4;
    EXPECT_EQ(rig.Run("M6 T4\nG0 X-2.5\n"), 1) << rig.ErrorText();
    EXPECT_FALSE(rig.Started("rapid X-4").empty());
    EXPECT_EQ(rig.context.toolChangeMark.load(), 0);
    EXPECT_EQ(rig.Run("G0 X-4\n"), 28) << "a program move is checked";
    EXPECT_EQ(rig.ErrorText(), InterpErrorText(ErrSoftLimits));

    rig.Board().FailSensor(16 + 3, true);   // station 4 does not rise for tool 4: the change stops inside
    EXPECT_EQ(rig.Run("M6 T2\n"), 28);
    EXPECT_EQ(rig.context.toolChangeMark.load(), 0) << "the end of the run ends the suspension";
}

TEST(ToolChangeRunTable, ALongWaitForAirPausesAndChecksThePressureAgain)
{
    AtcRunRig rig;
    rig.Ini(std::string(AtcRunRig::kMill) + "PauseLowPress=1\nDelayPressure=500\n");
    ASSERT_EQ(rig.SetUp(), 1);
    rig.Board().SetAirPressureOk(false);
    rig.Board().SetAirPressureOk(true, std::chrono::seconds(1));
    EXPECT_EQ(rig.Run("M6 T2\n"), 1);
    ASSERT_GE(rig.trace.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(rig.trace.begin() + 5, rig.trace.begin() + 8),
              (Trace{"atc air wait", "atc air wait", "atc output station 1 up (wait for sensor)"}));
    EXPECT_EQ(rig.op.CallsOf("prompt").front().text, "Waiting for Sufficient Air Pressure...");
    bool paused = false;
    for (const auto& c : rig.op.CallsOf("run-status"))
        paused = paused || c.text == "Air Pressure has been restored.  Ready to continue.";
    EXPECT_TRUE(paused);
}

TEST_F(ToolChangeRun, ChangesThatWouldAddressNoStationAreRefused)
{
    rig.State().spindleStation = kAtcUnknownStation;
    EXPECT_EQ(rig.Run("M6 T2\n"), 28);
    EXPECT_EQ(rig.ErrorText(), "ATC Error: The station of the tool in the spindle is unknown.\nUse Configure ATC "
                               "before changing tools.");
    EXPECT_TRUE(rig.Started("rapid").empty());

    rig.State().spindleStation = 0;
    AtcRig::stations()[5] = 6;
    EXPECT_EQ(rig.Run("M6 T5\n"), 28);
    EXPECT_EQ(rig.ErrorText(), "ATC Error: Tool 5 is assigned to station 6.\nThe tool changer has stations 1 to 4 only.");
    EXPECT_TRUE(rig.Started("rapid").empty());
}

}  // namespace

namespace {

TEST(ToolChangeRunTable, TheTWordAndM6)
{
    struct Case {
        const char* name;
        void (*arrange)(AtcRunRig&);
        std::string program;
        int stop;
        std::string text;
        std::vector<std::string> first;   // the trace's first entries
        int tool;                          // the current tool afterwards
    } cases[] = {
        {"T alone makes a pending tool that M6 takes", [](AtcRunRig&) {}, "T2\nG0 X-3\nM6\n", 1, "",
         {"rapid X-3", "length offset 0", "atc mark 1"}, 2},
        {"the T of an M6 line is not left pending", [](AtcRunRig&) {}, "M6 T2\nM6\n", 28,
         "M6 Requires 'T' code.", {"length offset 0", "atc mark 1"}, 2},
        {"M6 with nothing pending", [](AtcRunRig&) {}, "G0 X-3\nM6\n", 28, "M6 Requires 'T' code.",
         {"rapid X-3"}, 1},
        {"an undefined tool", [](AtcRunRig&) {}, "M6 T15\n", 28, "Invalid 'T' Code", {}, 1},
        {"no reference point", [](AtcRunRig& r) {
             r.State().skipPreRunCheck = 1;
             SetMachineFlags(&r.context, kFlagHomed, 0);
         }, "M6 T2\n", 28, "Reference Point Has Not Been Set!", {}, 1},
        {"close to the tool changer", [](AtcRunRig& r) {
             r.Fixture().machinePosition[0] = -1.5;
             r.context.axes[0].position = -1.5;
         }, "M6 T2\n", 1, "",
         {"message Warning: The spindle is close to the tool changer.\nPress Continue ONLY if it is safe.",
          "length offset 0", "atc mark 1"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtcRunRig rig;
        ASSERT_EQ(rig.SetUp(), 1);
        c.arrange(rig);
        EXPECT_EQ(rig.Run(c.program), c.stop) << rig.ErrorText();
        EXPECT_EQ(rig.ErrorText(), c.text);
        ASSERT_GE(rig.trace.size(), c.first.size());
        EXPECT_EQ(std::vector<std::string>(rig.trace.begin(), rig.trace.begin() + static_cast<long>(c.first.size())),
                  c.first);
        EXPECT_EQ(rig.context.currentTool.load(), c.tool);
    }
}

TEST(ToolChangeRunTable, WithoutTheToolChangerATWordSelectsTheToolAtOnce)
{
    AtcRunRig rig(false);
    ASSERT_EQ(rig.SetUp(), 1);
    ASSERT_EQ(IsAtcActive(), 0);
    EXPECT_EQ(rig.Run("T3\nM6 T4\n"), 1);
    // M6 is then the manual tool change: Z to the reference height and the operator's prompt.
    EXPECT_EQ(rig.trace, (Trace{"tool 3", "length offset 0", "tool 4", "length offset 0", "rapid Z0",
                                "message \\bInsert Tool 4 now"}));
    EXPECT_EQ(rig.context.currentTool.load(), 4);
    EXPECT_EQ(rig.Run("T9\n"), 28);
    EXPECT_EQ(rig.ErrorText(), "Invalid 'T' Code");
}

// A new machine in simulation without the changer: not homed, at the top of its travel with the reference tool,
// the soft limits on. A change to a tool longer than the reference tool is reckoned from a start that much higher,
// above the top; the retract still ends at the top and the change is made by hand, where it once stopped with
// "Software Limit hit" and the machine 0.375 beyond the top. The same for a tool of the reference tool's length.
TEST(ToolChangeRunTable, ByHandAtTheTopOfTheTravelALongerToolStaysWithinIt)
{
    for (const double longer : {0.5, 0.0}) {
        SCOPED_TRACE(longer);
        AtcRunRig rig(false);
        rig.Ini("[Settings]\nCapabilities=3\n");  // the mill without its changer
        static double height = 0;
        height = longer;
        GetContextExtensions().toolHeight = [](int n) { return n == 1 ? height : 0.0; };
        ASSERT_EQ(rig.SetUp(true), 1);
        ASSERT_EQ(IsAtcActive(), 0);
        SetMachineFlags(&rig.context, kFlagHomed, 0);
        SetMachineFlags(&rig.context, kFlagSoftLimits, 1);
        for (std::size_t i = 0; i < 3; ++i) {
            rig.context.axes[i].softLimitNeg = -10;
            rig.context.axes[i].softLimitPos = 0;
            rig.context.axes[i].position = 0;
            rig.Fixture().machinePosition[i] = 0;
        }
        rig.context.currentTool = 0;
        EXPECT_EQ(rig.Run("M6 T1\nG0 X-1\n"), 1) << rig.ErrorText();
        const Trace moves = rig.Started("rapid");
        EXPECT_EQ(moves, (Trace{"rapid Z-0.125", "rapid X-1"}));
        EXPECT_EQ(rig.Started("message"), (Trace{"message \\bInsert Tool 1 now"}));
        EXPECT_EQ(rig.context.currentTool.load(), 1);
    }
}

TEST(ToolChangeRunTable, AnM6BeforeTheStartLineIsDoneAtTheStartLine)
{
    AtcRunRig rig;
    ASSERT_EQ(rig.SetUp(), 1);
    EXPECT_EQ(rig.Run("M6 T2\nG0 X-3\nG0 X-2.5\n", 2), 1);
    ASSERT_GE(rig.trace.size(), 3u);
    EXPECT_EQ(rig.trace[0], "message An M06 was skipped.  It will be performed now.\nThe tool change will also correct "
                            "any position difference.");
    EXPECT_EQ(rig.trace[1], "length offset 0");
    EXPECT_EQ(rig.trace[2], "atc mark 1");
    EXPECT_EQ(rig.Started("tool"), (Trace{"tool 0", "tool 2"}));
    EXPECT_EQ(rig.trace.back(), "rapid X-2.5") << "then the start line";
    EXPECT_TRUE(rig.Started("rapid X-3").empty()) << "the skipped line stays skipped";
    EXPECT_EQ(rig.State().spindleStation.load(), 1);
}

}  // namespace
