// ncrun as the Kavmill and the Pelrouter on the stepper controller: G28 searches the home switches of the emulated
// machine, and G27 then finds every axis where G28 left it.
#include "tests/ncrun/NcRunHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(NcRunHoming, TheSwitchSearchOfTheMachinesWithHomeSwitches)
{
    const std::string program = ScratchFile("homing.nc", "G28\nG27\nG0 X0.5 Y-0.5 Z-0.5\nM2\n");
    struct Case {
        std::string config, controller;
        bool search;   // the approach runs the whole stroke towards the switch
    };
    const Case cases[] = {
        {"kavmill", "stepper", true}, {"pelrouter", "stepper", true},
        {"pelrouter", "simulated", false}, {"zormill", "stepper", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config + " " + c.controller);
        const NcRunResult r = RunTool({"--config", c.config, "--controller", c.controller, "--trace", program});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        const std::string& text = r.out;
        EXPECT_NE(text.find("stop: 1 Normal Program Stop"), std::string::npos) << text;
        EXPECT_NE(text.find("machine: X0.5000 Y-0.5000 Z-0.5000"), std::string::npos) << text;
        EXPECT_EQ(text.find("kind 3 feed Z6.0000") != std::string::npos, c.search) << text;
        if (c.search) {
            EXPECT_NE(text.find("Checking Y-Axis Reference Position\\nErrors: Z=0 X=0 Y=0 "), std::string::npos)
                << text;
        }
    }
    std::filesystem::remove(program);
}

}  // namespace
