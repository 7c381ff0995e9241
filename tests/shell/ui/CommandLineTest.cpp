#include "shell/app/CommandLineInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct LineCase {
    std::vector<std::string> args;
    bool loadFile;
    std::string path;
    bool onTop;
    bool learning;
};

TEST(CommandLine, FlagsAndLoadPath)
{
    // Files "there": /work/A.NC and the documents folder's A.NC and Part.nc.
    const std::set<std::string> files = {"/work/A.NC", "/docs/A.NC", "/docs/Part.nc"};
    auto exists = [&](const std::filesystem::path& p) { return files.count(p.string()) != 0; };
    const LineCase cases[] = {
        {{"-L:/work/A.NC"}, true, "/work/A.NC", false, false},
        {{"-LA.NC"}, false, "", false, false},             // five characters after the sign: nothing
        {{"-L:/work/A"}, false, "", false, false},         // no extension: not loaded, path cleared
        {{"-L:A.NC"}, true, "/docs/A.NC", false, false},   // found in the documents folder
        {{"-L:Part.nc"}, true, "/docs/Part.nc", false, false},  // the path keeps its case
        {{"-L:Gone.nc"}, true, "Gone.nc", false, false},   // nowhere: kept as given, the open reports it
        {{"/t"}, false, "", true, false},
        {{"-T"}, false, "", true, false},
        {{"-e"}, false, "", false, true},
        {{"part.nc", "T", "E"}, false, "", false, false},   // not options
        {{"/tmp/x.nc"}, false, "", false, false},          // an absolute path is no "/T"
    };
    for (const LineCase& c : cases) {
        CMyCommandLineInfo info;
        info.Parse(c.args, "/docs", exists);
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(info.loadFile, c.loadFile);
        EXPECT_EQ(info.loadPath, c.path);
        EXPECT_EQ(info.alwaysOnTop, c.onTop);
        EXPECT_EQ(info.learningLayout, c.learning);
    }
}

TEST(CommandLine, MachineOptionNeedsUpperCaseT)
{
    const struct {
        std::vector<std::string> args;
        bool simulation;
    } cases[] = {
        {{"-MT"}, true}, {{"-mT"}, true}, {{"/MT"}, true}, {{"-mt"}, false}, {{"-Mt"}, false},
        {{"-M"}, false}, {{"MT"}, false}, {{}, false}, {{"-L:/a.nc", "-MTest"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
        EXPECT_EQ(MachineOptionChoosesSimulation(c.args), c.simulation);
    }
}

}  // namespace
