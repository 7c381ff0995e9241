// The lathe programs' own starting settings in their program INI: what a first start writes, what it leaves of
// what a user already has, and that the lathe then set up from that INI has the lathe's travel and tools.
#include "tests/lathe/LatheRig.h"

#include "lathe/LatheDefaults.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>

namespace {

namespace fs = std::filesystem;

// The keys of the entries, "Section/Key" -> value.
std::map<std::string, std::string> Keyed(const std::vector<SettingEntry>& entries)
{
    std::map<std::string, std::string> keyed;
    for (const SettingEntry& e : entries) keyed[e.section + "/" + e.key] = e.value;
    return keyed;
}

std::vector<SettingEntry> WritesFor(const std::string& iniText, LatheKind machine = LatheKind::Zorlathe)
{
    const fs::path ini = fs::temp_directory_path() / ("wkav-lathe-defaults-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(ini, std::ios::binary) << iniText;
    plat::Profile::Forget(ini);
    std::vector<SettingEntry> writes;
    {
        const plat::Profile file(ini);
        writes = LatheDefaultWrites(ProfileLookup(file), machine);
    }
    plat::Profile::Forget(ini);
    fs::remove(ini);
    return writes;
}

TEST(LatheDefaults, AFirstStartGetsTheLathesAxesAndTools)
{
    const auto all = Keyed(LatheDefaultSettings(LatheKind::Zorlathe));
    EXPECT_EQ(Keyed(WritesFor("")), all);
    EXPECT_EQ(Keyed(WritesFor("", LatheKind::Kavlathe)), Keyed(LatheDefaultSettings(LatheKind::Kavlathe)));
    EXPECT_EQ(all.at("Axis0/ID"), "Z");
    EXPECT_EQ(all.at("Axis0/SoftLimNeg"), "-6");
    EXPECT_EQ(all.at("Axis0/SoftLimPos"), "1");
    EXPECT_EQ(all.at("Axis1/ID"), "X");
    EXPECT_EQ(all.at("Axis1/SoftLimNeg"), "-0.5");
    EXPECT_EQ(all.at("Axis1/SoftLimPos"), "3");
    // Both axes home towards positive: the reference point is the + end of each travel.
    EXPECT_EQ(all.at("Homing/RefPtPos"), "1 3");
    EXPECT_EQ(all.at("LatheTools/Count"), "21");
    EXPECT_EQ(all.at("LatheTool03/Station"), "2");
    // The verification's stock holds the samples: its face at Z 0.1, reaching into the chuck.
    EXPECT_EQ(all.at("Verify/StockOrigin"), "-2,0");
    EXPECT_EQ(all.at("Verify/StockDim"), "2.1,2");
    // The cell turns it: the ring stock, a tool with an outline in use, the work zero on the stock's face and axis.
    EXPECT_EQ(all.at("Verify/Verify3D"), "1");
    EXPECT_EQ(all.at("Settings/Current Tool"), "1");
    EXPECT_EQ(all.at("CoordSys/Current"), "1");
    EXPECT_EQ(all.at("CoordSys/CS1"), "-0.76 -0.032");
    EXPECT_EQ(all.count("Graphic/ToolPostPos"), 0u) << "the Zorlathe's tool post stands where it is built";
    const auto kav = Keyed(LatheDefaultSettings(LatheKind::Kavlathe));
    EXPECT_EQ(kav.at("Graphic/ToolPostAngle"), "180");
    EXPECT_EQ(kav.at("CoordSys/CS1"), all.at("CoordSys/CS1")) << "one work zero for both lathes";
    // A Kavlathe tool post someone set up stays as it is, and so do turret stations someone placed.
    for (const SettingEntry& e : WritesFor("[Graphic]\nToolPostAngle=90\nToolPosSt5=0,0\n", LatheKind::Kavlathe))
        EXPECT_NE(e.section, "Graphic") << e.key;
}

// What a user already has stays; what an earlier start wrote back from the mill's generic defaults goes.
TEST(LatheDefaults, WhatAUserHasStays)
{
    struct Case {
        const char* name;
        const char* ini;
        std::vector<std::string> written;   // "Section/Key=value" of the axis and tool-library writes expected
    };
    const Case cases[] = {
        {"an axis a user described is left alone",
         "[Axis0]\nID=Z\nSoftLimNeg=-3\n[LatheTools]\nCount=3\n[Verify]\nStockDim=3,1\n",
         {"Axis1/HomeNegDir=0", "Axis1/ID=X", "Axis1/SoftLimNeg=-0.5", "Axis1/SoftLimPos=3", "Axis1/Stroke=4"}},
        {"the generic limits an earlier exit wrote back are replaced, the position stays",
         "[Axis0]\nPos=0.25\nSoftLimNeg=0\nSoftLimPos=6\n[Axis1]\nSoftLimNeg=-6\nSoftLimPos=0\n[LatheTools]\nCount=3\n"
         "[Verify]\nStockDim=3,1\n",
         {"Axis0/HomeNegDir=0", "Axis0/ID=Z", "Axis0/SoftLimNeg=-6", "Axis0/SoftLimPos=1", "Axis0/Stroke=8",
          "Axis1/HomeNegDir=0", "Axis1/ID=X", "Axis1/SoftLimNeg=-0.5", "Axis1/SoftLimPos=3", "Axis1/Stroke=4",
          "Homing/RefPtPos=1 3"}},
        {"limits the operator set stay, and so does a homing direction",
         "[Axis0]\nHomeNegDir=1\nSoftLimNeg=-2\nSoftLimPos=0.5\n[Axis1]\nID=X\n[LatheTools]\nCount=3\n"
         "[Verify]\nStockDim=3,1\n",
         {"Axis0/ID=Z", "Axis0/Stroke=8"}},
        {"a user's tool is not replaced by a starting one",
         "[Axis0]\nID=Z\n[Axis1]\nID=X\n[LatheTool02]\nName=Mine\nOffsetZ=0.5\n[Verify]\nStockDim=3,1\n",
         {"LatheTools/Count=21", "LatheTool01/Name=Turning", "LatheTool03/Name=Threading", "LatheTool04/Name=Drill"}},
        {"a stock whose origin was set up keeps its view",
         "[Axis0]\nID=Z\n[Axis1]\nID=X\n[LatheTools]\nCount=3\n[Verify]\nStockOrigin=-1,0\n", {}},
        {"without a stock the samples' one and its view; a machine someone described keeps its cell and zero",
         "[Axis0]\nID=Z\n[Axis1]\nID=X\n[LatheTools]\nCount=3\n[Verify]\nUpdateSpeed=50\n",
         {"Verify/InitToolPos=0.5,1.5", "Verify/StockDim=2.1,2", "Verify/StockOrigin=-2,0", "Verify/ViewMax=0.8,1.7",
          "Verify/ViewMin=-3.2,-1.7"}},
        {"a first start's cell where nothing of it is there",
         "[Settings]\nRampSteps=5\n[Verify]\nVerify3D=0\n[CoordSys]\nG92Offset=0.5 0\n[LatheTools]\nCount=3\n",
         {"Axis0/HomeNegDir=0", "Axis0/ID=Z", "Axis0/SoftLimNeg=-6", "Axis0/SoftLimPos=1", "Axis0/Stroke=8",
          "Axis1/HomeNegDir=0", "Axis1/ID=X", "Axis1/SoftLimNeg=-0.5", "Axis1/SoftLimPos=3", "Axis1/Stroke=4",
          "Verify/InitToolPos=0.5,1.5", "Verify/StockDim=2.1,2", "Verify/StockOrigin=-2,0", "Verify/ViewMax=0.8,1.7",
          "Verify/ViewMin=-3.2,-1.7", "Settings/Current Tool=1", "Settings/Tool Stations=1 3 2 4 0 0 0 0",
          "Graphic/ToolPosSt1=1.2362,-0.0169", "Graphic/ToolPosSt3=1.2362,-0.0169", "Graphic/ToolPosSt5=1.2362,-0.0169",
          "Graphic/ToolPosSt7=1.2362,-0.0169", "Homing/RefPtPos=1 3"}},
        {"the jog pad's directions an earlier switch of the turret off wrote go back to the tool post's",
         "[Settings]\nEnableATC=0\nQuadrantNeg=1 0 0 1 0 0 3 2 2 0 0\n[Axis0]\nID=Z\n[Axis1]\nID=X\n[LatheTools]\nCount=3\n"
         "[Verify]\nStockDim=3,1\n",
         {"Settings/QuadrantNeg=3 2 2 1 0 0 1 0 0 0 0"}},
        {"the same directions stay with the turret on",
         "[Settings]\nEnableATC=1\nQuadrantNeg=1 0 0 1 0 0 3 2 2 0 0\n[Axis0]\nID=Z\n[Axis1]\nID=X\n[LatheTools]\nCount=3\n"
         "[Verify]\nStockDim=3,1\n",
         {}},
        {"and where the machine's settings for the tool post ask for them",
         "[Settings]\nQuadrantNeg=1 0 0 1 0 0 3 2 2 0 0\n[Axis0]\nID=Z\n[Axis1]\nID=X\n[LatheTools]\nCount=3\n"
         "[Verify]\nStockDim=3,1\n[Config.NoATC]\nQuadrantNeg=1 0 0 1 0 0 3 2 2 0 0\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> written;
        for (const SettingEntry& e : WritesFor(c.ini)) {
            // A tool's other keys follow its name.
            if (e.section.rfind("LatheTool", 0) == 0 && e.section != "LatheTools" && e.key != "Name") continue;
            written.push_back(e.section + "/" + e.key + "=" + e.value);
        }
        std::sort(written.begin(), written.end());
        std::vector<std::string> expected = c.written;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(written, expected);
    }
}

// Placed into a real INI: once, then never again, and the lathe set up from it has the travel and the tools.
TEST(LatheDefaults, TheLatheSetUpFromThePlacedIniHasItsTravelAndTools)
{
    const fs::path ini = fs::temp_directory_path() / ("wkav-lathe-placed-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(ini, std::ios::binary) << "[Settings]\nRampSteps=5\nRampTable=2 5 10 20 40\n";
    plat::Profile::Forget(ini);
    const auto text = [&] {
        std::ifstream in(ini);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_TRUE(PlaceLatheDefaults(ini, LatheKind::Zorlathe));
    const std::string placed = text();
    ASSERT_TRUE(PlaceLatheDefaults(ini, LatheKind::Zorlathe));
    EXPECT_EQ(text(), placed) << "nothing is missing the second time";
    EXPECT_NE(placed.find("RampTable=2 5 10 20 40"), std::string::npos);
    plat::Profile::Forget(ini);
    fs::remove(ini);

    LatheMachine lathe(kControllerTest, placed);
    ASSERT_TRUE(lathe.started);
    EXPECT_EQ(lathe.context.axes[0].letter, 'Z');
    EXPECT_EQ(lathe.context.axes[0].softLimitNeg, -6);
    EXPECT_EQ(lathe.context.axes[0].softLimitPos, 1);
    EXPECT_EQ(lathe.context.axes[1].letter, 'X');
    EXPECT_EQ(lathe.context.axes[1].softLimitNeg, -0.5);
    EXPECT_EQ(lathe.context.axes[1].softLimitPos, 3);
    EXPECT_EQ(GetLatheToolCount(), 20);
    EXPECT_EQ(GetToolStationIndex(2), 2) << "the facing tool in station 3";
    const CTTool turning = lathe.tools.GetTool(1);
    EXPECT_EQ(turning.GetName(), "Turning");
    EXPECT_EQ(turning.IsRadiusCompensated(), 1);
    std::vector<ToolPoint> outline;
    EXPECT_GE(turning.GetShapeData(outline), 3) << "every starting tool has an outline to draw";
}

}  // namespace
