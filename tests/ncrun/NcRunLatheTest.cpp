// ncrun as the lathe programs: their samples on both controllers, and what a new user tried first.
#include "tests/ncrun/NcRunHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kLatheSamples = std::string(WKAV_SOURCE_DIR) + "/resources/samples/";

// Facing, turning, both arc cycles, threading, the three drilling cycles and turret changes: each sample ends with
// "Normal Program Stop" where it was programmed to, within a step of the card (4000 to the inch).
TEST(NcRunLathe, SamplesEndOnTheirProgrammedPoints)
{
    const std::vector<std::pair<std::string, std::string>> samples = {
        {"lathe-turn.nc", "machine: Z0.5000 X1.5000"},   {"lathe-arcs.nc", "machine: Z0.5000 X1.5000"},
        {"lathe-thread.nc", "machine: Z0.5000 X1.5000"}, {"lathe-drill.nc", "machine: Z0.5000 X1.0000"},
        {"lathe-turret.nc", "machine: Z0.3000 X1.2000"},
    };
    for (const char* config : {"zorlathe", "kavlathe"})
        for (const char* controller : {"simulated", "stepper"})
            for (const auto& [program, machine] : samples) {
                SCOPED_TRACE(std::string(config) + " " + controller + " " + program);
                const NcRunResult r = RunTool({"--config", config, "--controller", controller, "--ini",
                                                kLatheSamples + "lathe.ini", kLatheSamples + program});
                EXPECT_EQ(r.status, 0) << r.out << r.err;
                EXPECT_EQ(Lines(r.out, "stop:"), (std::vector<std::string>{"stop: 1 Normal Program Stop"}));
                EXPECT_EQ(Lines(r.out, "machine:"), (std::vector<std::string>{machine}));
                EXPECT_EQ(Lines(r.out, "turret: homed"), (std::vector<std::string>{"turret: homed at station 1"}));
            }
}

// A lathe as installed: without an INI ncrun reads the lathe's own starting settings, as the lathe programs write
// them into their INI at a first start, with the work zero G54 on the face and axis of the stock (machine zero is
// Z 0.76, X 0.032 in the program). The samples that need no turret run to their end points, and so does a
// program that uses the travel on the far sides, Z towards the chuck and X out from the centre line; one beyond
// the travel still stops on the soft limits, which stay on.
TEST(NcRunLathe, WithoutAnIniTheLatheRunsWithinItsTravel)
{
    const std::string beyond = ScratchFile("beyond.nc", "G20 G90\nG0 Z-5.2 X2.98\nG0 Z1.7 X-0.4\nG0 Z-5.3\nM2\n");
    const std::vector<std::pair<std::string, std::string>> samples = {
        {kLatheSamples + "lathe-turn.nc", "program: Z0.5000 X1.5000"},
        {kLatheSamples + "lathe-arcs.nc", "program: Z0.5000 X1.5000"},
        {kLatheSamples + "lathe-thread.nc", "program: Z0.5000 X1.5000"},
        {kLatheSamples + "lathe-drill.nc", "program: Z0.5000 X1.0000"},
    };
    for (const char* config : {"zorlathe", "kavlathe"})
        for (const char* controller : {"simulated", "stepper"}) {
            for (const auto& [program, machine] : samples) {
                SCOPED_TRACE(std::string(config) + " " + controller + " " + program);
                const NcRunResult r = RunTool({"--config", config, "--controller", controller, program});
                EXPECT_EQ(r.status, 0) << r.out << r.err;
                EXPECT_EQ(Lines(r.out, "stop:"), (std::vector<std::string>{"stop: 1 Normal Program Stop"}));
                EXPECT_EQ(Lines(r.out, "program:"), (std::vector<std::string>{machine}));
            }
            SCOPED_TRACE(std::string(config) + " " + controller + " beyond the travel");
            const NcRunResult r = RunTool({"--config", config, "--controller", controller, beyond});
            EXPECT_EQ(Lines(r.out, "program:"), (std::vector<std::string>{"program: Z1.7000 X-0.4000"}));
            const std::vector<std::string> stop = Lines(r.out, "stop:");
            ASSERT_EQ(stop.size(), 1u) << r.out;
            EXPECT_NE(stop[0].find("Soft Limits"), std::string::npos) << stop[0];
        }
    fs::remove(beyond);
}

// The trial that found the lathes to be the mill under another name: two axes with or without an INI, the lathe
// cycles known, G81 drilling along Z, G43.1 offsetting Z and X by the tool's offsets, and M6 without a turret the
// lathe's change by hand (no retract of a third axis).
TEST(NcRunLathe, TheFirstTrialRunsAsALathe)
{
    const std::string ini = ScratchFile("trial.ini", "[Axis0]\nID=Z\nSoftLimNeg=-6\nSoftLimPos=1\n"
                                               "[Axis1]\nID=X\nSoftLimNeg=-1\nSoftLimPos=3\n"
                                               "[LatheTools]\nCount=3\n"
                                               "[LatheTool01]\nName=Turning\nOffsetZ=0.125\nOffsetX=-0.25\nStation=1\n");
    const std::string program = ScratchFile("trial.nc", "G0 Z0.1 X1\nG43.1 T1\nG0 Z0.2 X1\nM6 T1\nG81 Z-0.5 R0.1 F5\nG80\n"
                                                  "G77 Z-0.5 X0.9 Q0.05 F5\nG79 Z0.1 X0.5 F5\nG80\nM2\n");
    const NcRunResult r = RunTool({"--config", "zorlathe", "--ini", ini, "--trace", program});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Lines(r.out, "machine:"), (std::vector<std::string>{"machine: Z0.3250 X0.7500"}));
    EXPECT_EQ(Lines(r.out, "program:"), (std::vector<std::string>{"program: Z0.2000 X1.0000"}));
    EXPECT_EQ(Lines(r.out, "message:"), (std::vector<std::string>{"message: Insert Tool 1 now"}));
    // The drill goes along Z, offset by the tool's 0.125: R 0.225, the bottom -0.375.
    const std::vector<std::string> drill = {"trace: line 5 kind 4 rapid Z0.2250", "trace: line 5 kind 3 feed Z-0.3750",
                                            "trace: line 5 kind 4 rapid Z0.3250"};
    std::vector<std::string> moves;
    for (const std::string& line : Lines(r.out, "trace: line 5 kind "))
        if (line.find(" rapid ") != std::string::npos || line.find(" feed ") != std::string::npos) moves.push_back(line);
    EXPECT_EQ(moves, drill);

    const std::string bare = ScratchFile("bare.nc", "G0 Z0.1\nM2\n");
    const NcRunResult withoutIni = RunTool({"--config", "kavlathe", bare});
    EXPECT_EQ(withoutIni.status, 0) << withoutIni.out << withoutIni.err;
    // The work zero of a first start: X, which the program leaves, stands where machine zero is.
    EXPECT_EQ(Lines(withoutIni.out, "program:"), (std::vector<std::string>{"program: Z0.1000 X0.0320"}));
    for (const std::string& file : {ini, program, bare}) fs::remove(file);
}

}  // namespace
