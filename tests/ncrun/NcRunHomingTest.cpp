// ncrun as the Kavmill and the Pelrouter on the stepper controller: G28 searches the home switches of the emulated
// machine, and G27 then finds every axis where G28 left it.
#include "tools/ncrun/NcRunOptions.h"
#include "tools/ncrun/NcRunner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(NcRunHoming, TheSwitchSearchOfTheMachinesWithHomeSwitches)
{
    const std::filesystem::path program =
        std::filesystem::temp_directory_path() / ("wkav-homing-" + std::to_string(::getpid()) + ".nc");
    std::ofstream(program) << "G28\nG27\nG0 X0.5 Y-0.5 Z-0.5\nM2\n";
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
        NcRunOptions options;
        std::string error;
        ASSERT_TRUE(ParseNcRunOptions({"--config", c.config, "--controller", c.controller, "--trace", program.string()},
                                      options, error))
            << error;
        std::ostringstream out, err;
        EXPECT_EQ(RunNcProgram(options, out, err), 0) << out.str() << err.str();
        const std::string text = out.str();
        EXPECT_NE(text.find("stop: 1 Normal Program Stop"), std::string::npos) << text;
        EXPECT_NE(text.find("machine: X0.5000 Y-0.5000 Z-0.5000"), std::string::npos) << text;
        EXPECT_EQ(text.find("kind 3 feed Z6.0000") != std::string::npos, c.search) << text;
        if (c.search)
            EXPECT_NE(text.find("Checking Y-Axis Reference Position\\nErrors: Z=0 X=0 Y=0 "), std::string::npos)
                << text;
    }
    std::filesystem::remove(program);
}

}  // namespace
