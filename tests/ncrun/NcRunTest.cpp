// ncrun on the sample programs, its report, its exit status and its options.
#include "tests/ncrun/NcRunHarness.h"

#include "core/machine/MachineConfig.h"
#include "core/run/MachinePoll.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kSamples = std::string(WKAV_SOURCE_DIR) + "/resources/samples/";
const std::string kGolden = std::string(WKAV_SOURCE_DIR) + "/tests/ncrun/golden/";

using Result = NcRunResult;

// On both controllers: the simulated one, and the stepper controller driving an emulated card.
TEST(NcRun, EverySampleEndsWithNormalProgramStop)
{
    struct Sample {
        std::vector<std::string> arguments;
        std::string machine;
    };
    const std::vector<Sample> samples = {
        {{kSamples + "pocket.nc"}, "machine: X0.0000 Y0.0000 Z0.0000"},
        {{kSamples + "drill.nc"}, "machine: X0.0000 Y0.0000 Z0.0000"},
        {{"--ini", kSamples + "subprog.ini", kSamples + "subprog.nc"}, "machine: X0.0000 Y0.0000 Z0.0000"},
        {{"--ini", kSamples + "island.ini", kSamples + "island.nc"}, "machine: X0.0000 Y0.0000 Z0.0000"},
    };
    for (const char* controller : {"simulated", "stepper"})
        for (const Sample& sample : samples) {
            SCOPED_TRACE(std::string(controller) + " " + sample.arguments.back());
            std::vector<std::string> arguments = {"--controller", controller};
            arguments.insert(arguments.end(), sample.arguments.begin(), sample.arguments.end());
            const Result r = RunTool(arguments);
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_EQ(Lines(r.out, "stop:"), (std::vector<std::string>{"stop: 1 Normal Program Stop"}));
            EXPECT_EQ(Lines(r.out, "machine:"), (std::vector<std::string>{sample.machine}));
        }
}

// The stepper controller's machine stands where the card's steps put it (4000 a inch): 1.23456 in is 4938 steps.
TEST(NcRun, TheStepperMachineEndsOnItsStepGrid)
{
    const std::string program = ScratchFile("grid.nc", "G1 X1.23456 Y-0.5 F20\nG0 Z-0.1\nM30\n");
    const std::pair<const char*, const char*> cases[] = {
        {"simulated", "machine: X1.2346 Y-0.5000 Z-0.1000"},
        {"stepper", "machine: X1.2345 Y-0.5000 Z-0.1000"},
    };
    for (const auto& [controller, machine] : cases) {
        const Result r = RunTool({"--controller", controller, program});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(Lines(r.out, "machine:"), (std::vector<std::string>{machine})) << controller;
    }
    fs::remove(program);
}

TEST(NcRun, SubProgramsNeedTheirFlag)
{
    const Result r = RunTool({kSamples + "subprog.nc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.out, "stop:"), (std::vector<std::string>{"stop: 21 Error! Sub-Programs are not enabled!"}));
}

TEST(NcRun, TracesOfSamplesMatchTheirGoldenFiles)
{
    struct Golden {
        std::vector<std::string> arguments;
        std::string file;
    };
    // The island sample runs cutter compensation: its trace pins the offset path the machine follows.
    const std::vector<Golden> goldens = {
        {{"--trace", kSamples + "drill.nc"}, "drill.trace"},
        {{"--ini", kSamples + "island.ini", "--trace", kSamples + "island.nc"}, "island.trace"},
    };
    for (const Golden& g : goldens) {
        const Result r = RunTool(g.arguments);
        ASSERT_EQ(r.status, 0) << g.file << "\n" << r.out << r.err;
        std::ifstream in(kGolden + g.file);
        std::stringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(r.out, golden.str()) << g.file;
    }
}

// The tool-change sample on the stepper controller with the tool changer on an emulated board: tool 1 into an
// empty spindle, then back into its station with no new tool.
TEST(NcRun, ToolChangesOnTheStepperMatchTheirGoldenFile)
{
    const Result r = RunTool({"--controller", "stepper", "--homed", "--trace", "--ini", kSamples + "toolchange.ini",
                              kSamples + "toolchange.nc"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::ifstream in(kGolden + "toolchange.trace");
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(r.out, golden.str());

    // The tool changer refuses to run on a machine that was not homed.
    const Result unhomed = RunTool({"--controller", "stepper", "--ini", kSamples + "toolchange.ini",
                                    kSamples + "toolchange.nc"});
    EXPECT_EQ(unhomed.status, 1);
    EXPECT_EQ(Lines(unhomed.out, "box:"), (std::vector<std::string>{"box: The Machine must be homed first."}));
}

TEST(NcRun, UnknownCodeStopsWithTheBlocksErrorLineAndColumn)
{
    const std::string program = ScratchFile("unknown.nc", "G0 X1 Y-1\nG1 X2 F10\nG1 G77 Y-2\nG0 X0\n");
    const Result r = RunTool({program});
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> stop = Lines(r.out, "stop:");
    ASSERT_EQ(stop.size(), 1u) << r.out;
    EXPECT_EQ(stop[0], "stop: 28 Unknown Code at line 3 column 4");
    EXPECT_EQ(Lines(r.out, "box:"), (std::vector<std::string>{"box: Unknown Code"}));
    EXPECT_EQ(Lines(r.out, "machine:"), (std::vector<std::string>{"machine: X2.0000 Y-1.0000 Z0.0000"}));
    fs::remove(program);
}

// The simulated machine keeps its travel whatever "Enable Soft Limits" says: its soft limits are its limit switches,
// and the tick ("Settings"/"Flags" bit 0x4, as the program INI keeps it) only switches the check of each move before
// it is made. A rapid past each end of each axis, on every machine: from inside the travel, crossing the limit on
// the way, and (on the mills, whose limits are the ends of their travel) from the far end, the move cut to the
// axis's Stroke so that it ends exactly on the limit.
// - Unticked, the move starts; the machine poll finds the axis at its switch and the run stops on the move's next
//   poll with "Software Limit hit". "At the travel's end" is on the limit or past it by no more than the rapid
//   covers in one poll (and the clock's jitter), never the distance programmed.
// - Ticked, the move is refused before it starts, and the machine stays within its limits.
// A lathe's change by hand lifts nothing; it moves to the line's end point once the tool is in, and past the end
// that move is as any other. (A mill's change by hand lifts Z: below.)
TEST(NcRun, TheSimulatedMachineStopsAtTheEndsOfItsTravelWhetherOrNotItsSoftLimitsAreEnabled)
{
    const double onePoll = MachineDefaults::kRapidFeed / 60 *
                           std::chrono::duration<double>(MachinePoll::kPeriod + std::chrono::milliseconds(5)).count();
    struct Case {
        std::string program;
        char axis;
        double end;      // the soft limit, in machine coordinates
        int direction;   // +1: the positive end
    };
    // Mills: X 0 .. 6, Y and Z -6 .. 0, the machine at X0 Y0 Z0 (which are also its program's coordinates).
    const std::string middle = "G0 X3 Y-3 Z-3\n";
    const std::vector<Case> mill = {
        {"G0 X20\n", 'X', 6, 1},           {"G0 Y-20\n", 'Y', -6, -1},
        {"G0 Z-20\n", 'Z', -6, -1},        {middle + "G0 X-20\n", 'X', 0, -1},
        {middle + "G0 X20\n", 'X', 6, 1},  {middle + "G0 Y-20\n", 'Y', -6, -1},
        {middle + "G0 Y20\n", 'Y', 0, 1},  {middle + "G0 Z-20\n", 'Z', -6, -1},
        {middle + "G0 Z20\n", 'Z', 0, 1},
    };
    // Lathes: Z -6 .. 1, X -0.5 .. 3, the machine at Z0 X0 (Z 0.76, X 0.032 in the program).
    const std::vector<Case> lathe = {
        {"G0 Z20\n", 'Z', 1, 1},  {"G0 Z-20\n", 'Z', -6, -1},     {"G0 X20\n", 'X', 3, 1},
        {"G0 X-20\n", 'X', -0.5, -1}, {"M6 T2 X20\n", 'X', 3, 1},
    };
    const std::vector<std::pair<const char*, const std::vector<Case>*>> machines = {
        {"zormill", &mill}, {"kavmill", &mill}, {"pelrouter", &mill}, {"zorlathe", &lathe}, {"kavlathe", &lathe},
    };
    const auto machineAt = [](const std::string& out, char axis) {
        const std::vector<std::string> machine = Lines(out, "machine:");
        if (machine.size() != 1) return std::nan("");
        const size_t at = machine[0].find(std::string(" ") + axis);
        return at == std::string::npos ? std::nan("") : std::stod(machine[0].substr(at + 2));
    };
    const std::string tools = "[Tools]\nToolCount=21\n[Tool02]\nType=4\nDesc=1/8 Drill\nDiam=0.125\nHeight=0.25\n";
    for (const bool ticked : {false, true}) {
        const std::string ini =
            ScratchFile("soft-limits.ini", std::string("[Settings]\nFlags=") + (ticked ? "4" : "0") + "\n" + tools);
        for (const auto& [config, cases] : machines)
            for (const Case& c : *cases) {
                std::string shown = c.program;
                std::replace(shown.begin(), shown.end(), '\n', ' ');
                SCOPED_TRACE(std::string(config) + (ticked ? " ticked: " : " unticked: ") + shown);
                const std::string program = ScratchFile("past-the-end.nc", "G20 G90\n" + c.program + "M30\n");
                const Result r = RunTool({"--config", config, "--ini", ini, program});
                EXPECT_EQ(r.status, 1);
                const double past = c.direction * (machineAt(r.out, c.axis) - c.end);
                if (ticked) {
                    const std::vector<std::string> stop = Lines(r.out, "stop:");
                    ASSERT_EQ(stop.size(), 1u) << r.out;
                    EXPECT_EQ(stop[0].rfind("stop: 28 Motion Exceeds Soft Limits!", 0), 0u) << r.out;
                    EXPECT_LE(past, 0) << r.out;
                } else {
                    EXPECT_EQ(Lines(r.out, "stop:"), (std::vector<std::string>{"stop: 4 Software Limit hit"})) << r.out;
                    EXPECT_EQ(Lines(r.out, "box:"), (std::vector<std::string>{"box: Software Limit hit"}));
                    EXPECT_GE(past, 0) << r.out;
                    EXPECT_LE(past, onePoll) << r.out;
                }
                fs::remove(program);
            }
        fs::remove(ini);
    }
}

// A Zormill at the top of its travel takes tool 2, 0.25 longer than the reference tool, by hand: the change is
// reckoned from 0.25 above the top. With the soft limits ticked its retract is held at the top and the run goes on
// to its end within the travel (it once stopped with "Software Limit hit", Z beyond the top); unticked, nothing
// holds the retract and the limit switch at the top stops it there.
TEST(NcRun, AToolChangeToALongerToolAtTheTopOfTheTravelStaysWithinIt)
{
    const double onePoll = MachineDefaults::kRapidFeed / 60 *
                           std::chrono::duration<double>(MachinePoll::kPeriod + std::chrono::milliseconds(5)).count();
    const std::string program = ScratchFile("long-tool.nc", "G20 G90\nG0 Z0\nM6 T2\nG0 X1\nM30\n");
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "ticked" : "unticked");
        const std::string ini = ScratchFile("long-tool.ini", std::string("[Settings]\nFlags=") + (ticked ? "4" : "0") +
                                                                 "\n[Tools]\nToolCount=21\n[Tool02]\nType=4\n"
                                                                 "Desc=1/8 Drill\nDiam=0.125\nHeight=0.25\n");
        const Result r = RunTool({"--config", "zormill", "--ini", ini, program});
        if (ticked) {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(Lines(r.out, "box:"), (std::vector<std::string>{"box: Normal Program Stop"}));
            EXPECT_EQ(Lines(r.out, "machine:"), (std::vector<std::string>{"machine: X1.0000 Y0.0000 Z-0.1250"}));
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(Lines(r.out, "stop:"), (std::vector<std::string>{"stop: 4 Software Limit hit"})) << r.out;
            const std::vector<std::string> machine = Lines(r.out, "machine:");
            ASSERT_EQ(machine.size(), 1u) << r.out;
            const double z = std::stod(machine[0].substr(machine[0].find(" Z") + 2));
            EXPECT_GE(z, 0) << r.out;
            EXPECT_LE(z, onePoll) << r.out;
        }
        fs::remove(ini);
    }
    fs::remove(program);
}

TEST(NcRun, BothMachinesFollowArcsWhateverTheSettingsClaim)
{
    // Settings that say the controller takes arcs whole: the machines still get them as segments.
    const std::string ini = ScratchFile("whole-arcs.ini", "[Settings]\nCapabilities=7\n");
    const std::string program = ScratchFile("arc.nc", "G20 G90 G17\nG0 X1 Y-2\nG2 X2 Y-1 I1 J0 F10\nM30\n");
    for (const char* controller : {"simulated", "stepper"}) {
        const Result r = RunTool({"--controller", controller, "--ini", ini, program});
        EXPECT_EQ(r.status, 0) << controller << "\n" << r.out << r.err;
        EXPECT_EQ(Lines(r.out, "machine:"), (std::vector<std::string>{"machine: X2.0000 Y-1.0000 Z0.0000"}))
            << controller;
    }
    fs::remove(ini);
    fs::remove(program);
}

// With the programs' tolerance (0.0003, ncrun reads it as they do) small changes are never lost: a ramp of
// 0.0002 a line reaches its depth, quarter arcs whose last segments are near tangent end on their end points, and
// an M50 run (whole arcs asked of controllers that run none) ends on its path. On both controllers.
TEST(NcRun, ProgramsEndOnTheirProgrammedEndPoints)
{
    std::string ramp = "G20 G90 G17\nG0 X0 Y0\n";
    for (int i = 1; i <= 100; ++i)
        ramp += "G1 X" + std::to_string(i * 0.01) + " Y[-" + std::to_string(i) + "*0.0002] F20\n";
    const struct {
        const char* name;
        std::string program;
        std::string machine;
    } cases[] = {
        {"ramp", ramp + "M30\n", "machine: X1.0000 Y-0.0200 Z0.0000"},
        {"quarter arc, ccw", "G0 X3.1 Y-2\nG3 X2 Y-0.9 I-1.1 J0 F20\nM30\n", "machine: X2.0000 Y-0.9000 Z0.0000"},
        {"quarter arc, cw", "G0 X2 Y-0.9\nG2 X3.1 Y-2 I0 J-1.1 F20\nM30\n", "machine: X3.1000 Y-2.0000 Z0.0000"},
        {"M50", "G0 X1 Y-3\nM50\nG2 X3 Y-3 R1 F20\nG1 X4\nM30\n", "machine: X4.0000 Y-3.0000 Z0.0000"},
    };
    for (const auto& c : cases) {
        const std::string program = ScratchFile("end-point.nc", c.program);
        for (const char* controller : {"simulated", "stepper"}) {
            const Result r = RunTool({"--controller", controller, program});
            EXPECT_EQ(r.status, 0) << c.name << " " << controller << "\n" << r.out << r.err;
            EXPECT_EQ(Lines(r.out, "machine:"), (std::vector<std::string>{c.machine})) << c.name << " " << controller;
        }
        fs::remove(program);
    }
}

// ncrun takes the geometry tolerance from "Settings"/"Tolerance" as the control programs do: a change of 0.004 in
// is sent under the default 0.0003 and left out (its remainder kept) under 0.005.
TEST(NcRun, TheToleranceComesFromTheSettings)
{
    const std::string program = ScratchFile("tolerance.nc", "G1 X1 Y-0.004 F20\nM30\n");
    const std::string coarse = ScratchFile("coarse.ini", "[Settings]\nTolerance=0.005\n");
    EXPECT_EQ(Lines(RunTool({program}).out, "machine:"), (std::vector<std::string>{"machine: X1.0000 Y-0.0040 Z0.0000"}));
    EXPECT_EQ(Lines(RunTool({"--ini", coarse, program}).out, "machine:"),
              (std::vector<std::string>{"machine: X1.0000 Y0.0000 Z0.0000"}));
    RunTool({program});   // the next tests run with the default again
    fs::remove(program);
    fs::remove(coarse);
}

// Number words beyond a double are no numbers: the line is refused before anything moves.
TEST(NcRun, NumberWordsBeyondADoubleAreRefused)
{
    const std::string program = ScratchFile("infinite.nc", "G0 X1 Y-1\nG1 X1e400 Y-1e400 F10\nM30\n");
    const Result r = RunTool({program});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.out, "stop:"), (std::vector<std::string>{"stop: 28 Missing Numbers at line 2 column 4"}));
    EXPECT_EQ(Lines(r.out, "machine:"), (std::vector<std::string>{"machine: X1.0000 Y-1.0000 Z0.0000"}));
    fs::remove(program);
}

TEST(NcRun, EstimateAndVerifyMoveNothing)
{
    const std::string program = ScratchFile("estimate.nc", "G1 X6 F10\nG0 Y-4\nM30\n");
    const Result estimate = RunTool({"--estimate", program});
    EXPECT_EQ(estimate.status, 0) << estimate.out << estimate.err;
    // 6 in at 10 in/min and 4 in at the rapid feed of 80 in/min: 39 s.
    EXPECT_EQ(Lines(estimate.out, "estimate:"),
              (std::vector<std::string>{"estimate: Estimated Time (HH:MM:SS):\t00:00:39"}));
    EXPECT_NE(estimate.out.find("Estimated Distance (in):\t10"), std::string::npos) << estimate.out;
    const Result verify = RunTool({"--verify", program});
    EXPECT_EQ(verify.status, 0) << verify.out;
    for (const Result* r : {&estimate, &verify})
        EXPECT_EQ(Lines(r->out, "machine:"), (std::vector<std::string>{"machine: X0.0000 Y0.0000 Z0.0000"}));
    fs::remove(program);
}

// A program that never ends is stopped once its real time is up, as the operator would stop it, and the report
// says so; a run within its time is not touched by the time-out watching it (the next run ends normally).
TEST(NcRun, ARunBeyondItsTimeIsStopped)
{
    const std::string program = ScratchFile("endless.nc", "N1 G1 X1 F10\nG1 X0\nM99 P1\n");
    for (const char* mode : {"--verify", "--estimate"}) {
        SCOPED_TRACE(mode);
        const Result r = RunTool({"--timeout", "0.3", "--ini", kSamples + "subprog.ini", mode, program});
        EXPECT_EQ(r.status, 3) << r.out << r.err;
        EXPECT_EQ(r.err, "ncrun: the run did not end within 0.3 s\n");
        EXPECT_EQ(Lines(r.out, "box:"), (std::vector<std::string>{"box: Operator Requested Stop"}));
    }
    const std::string ends = ScratchFile("ends.nc", "G1 X1 F10\nM30\n");
    const Result next = RunTool({"--timeout", "0.3", ends});
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    fs::remove(program);
    fs::remove(ends);
}

TEST(NcRun, StartLineSkipsTheMovesBeforeIt)
{
    const std::string program = ScratchFile("start.nc", "G0 X1\nG0 Y-1\nG0 Z-1\nM30\n");
    const Result r = RunTool({"--trace", "--start-line", "3", program});
    EXPECT_EQ(r.status, 0) << r.out;
    // The two lines before it only move the interpreter: the machine goes there in one rapid after a warning,
    // then the start line runs.
    std::vector<std::string> moves;
    for (const std::string& line : Lines(r.out, "trace:"))
        if (line.find(" rapid ") != std::string::npos) moves.push_back(line.substr(line.find("kind")));
    EXPECT_EQ(moves, (std::vector<std::string>{"kind 4 rapid X1.0000 Y-1.0000", "kind 4 rapid Z-1.0000"}));
    EXPECT_EQ(Lines(r.out, "pause:").size(), 1u);
    EXPECT_EQ(Lines(r.out, "machine:").at(0), "machine: X1.0000 Y-1.0000 Z-1.0000");
    fs::remove(program);
}

TEST(NcRunOptions, BadCommandLinesAreRefusedWithAReason)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{}, "no program given"},
        {{"--bogus", "a.nc"}, "unknown option '--bogus'"},
        {{"a.nc", "--ini"}, "--ini needs a value (FILE)"},
        {{"--verify", "--estimate", "a.nc"}, "--verify and --estimate exclude each other"},
        {{"--start-line", "x3", "a.nc"}, "--start-line needs a line number, not 'x3'"},
        {{"--trace=1", "a.nc"}, "--trace takes no value"},
        {{"--config", "lathe9", "a.nc"}, "unknown configuration 'lathe9'"},
        {{"--controller", "servo", "a.nc"}, "unknown controller 'servo'"},
        {{"a.nc", "b.nc"}, "more than one program: 'a.nc' and 'b.nc'"},
    };
    for (const Case& c : cases) {
        NcRunOptions options;
        std::string error;
        EXPECT_FALSE(ParseNcRunOptions(c.arguments, options, error));
        EXPECT_EQ(error, c.error);
    }
    NcRunOptions options;
    std::string error;
    ASSERT_TRUE(ParseNcRunOptions({"--start-line=7", "--config", "ZorLathe", "--estimate", "p.nc"}, options, error));
    EXPECT_EQ(options.startLine, 7);
    EXPECT_EQ(options.config, "zorlathe");
    EXPECT_EQ(options.mode, NcRunOptions::Mode::Estimate);
    EXPECT_EQ(options.program, "p.nc");
}

TEST(NcRunTool, ExitStatusSaysWhetherTheRunEndedNormally)
{
    const std::string tool = std::string(WKAV_BINARY_DIR) + "/tools/ncrun/ncrun";
    const std::string bad = ScratchFile("bad-tool.nc", "G77\n");
    auto status = [](const std::string& command) {
        const int raw = std::system((command + " > /dev/null 2>&1").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(status(tool + " " + kSamples + "drill.nc"), 0);
    EXPECT_EQ(status(tool + " " + bad), 1);
    EXPECT_EQ(status(tool + " --no-such-option " + bad), 2);
    EXPECT_EQ(status(tool + " /no/such/program.nc"), 2);
    EXPECT_EQ(status(tool + " " + fs::temp_directory_path().string()), 2);  // a folder is no program
    // A program that cannot be mapped (a pipe) is read instead.
    EXPECT_EQ(status("cat " + kSamples + "drill.nc | " + tool + " /dev/stdin"), 0);
    fs::remove(bad);
}

}  // namespace
