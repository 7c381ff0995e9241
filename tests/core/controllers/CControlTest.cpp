#include "core/machine/CControl.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/context/MachineContextSetup.h"
#include "core/context/PositionServer.h"
#include "core/context/ProfileSettingsReader.h"
#include "core/controllers/FixtureController.h"
#include "core/testing/RecordingOperator.h"
#include "platform/Profile.h"

namespace {

namespace fs = std::filesystem;

// Tools 1..9 exist with height n / 10; four changer stations.
std::array<int, 5> g_stations{};

class CControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep test processes that run at the same time out of each
        // other's settings file.
        dir = fs::temp_directory_path() / ("cctl-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        ini = dir / "ZORMILL.INI";
        std::ofstream(ini) << "[Settings]\nNumAxes=3\n[CoordSys]\nNumCoordSys=6\nCS1=1,2,3,0\nCS2=0.5,0.5,0.5,0\n";
        reader = std::make_unique<ProfileSettingsReader>(ini);
        // The hooks are shared by the whole process, so they are copied here and put back in
        // TearDown; otherwise later tests would run with these.
        saved = GetContextExtensions();
        ContextExtensions& ext = GetContextExtensions();
        ext.isToolDefined = [](int n) { return n >= 1 && n <= 9 ? 1 : 0; };
        ext.toolHeight = [](int n) { return n / 10.0; };
        ext.stationTool = [](int s) { return g_stations[s]; };
        ext.setStationTool = [](int s, int tool) { g_stations[s] = tool; };
        g_stations.fill(0);
        // Must be set before the context is initialized, which fills the coordinate systems from
        // these settings.
        context()->settings = reader.get();
        ASSERT_EQ(InitMachineContext(context(), kControllerTest), 1);
    }
    void TearDown() override {
        // Shuts down first, while the hooks and the settings file are still in place.
        ShutdownMachineContext(context());
        GetContextExtensions() = saved;
        fs::remove_all(dir);
    }
    MachineContext* context() { return control.Context(); }
    CPosClient* AddClient() {
        auto* client = new CPosClient;
        context()->positionServer->AddClient(client, 0, 0, {}, {}, {}, {});
        // Drops the bits set on adding, so a test sees only what the control publishes. The server
        // owns the client, and the returned pointer is valid only while the client is listed.
        client->TakeChanges();
        return client;
    }

    fs::path dir, ini;
    std::unique_ptr<ProfileSettingsReader> reader;
    ContextExtensions saved;
    FixtureController fixture;
    // Declared last and so destroyed first, while the reader its context points to still exists.
    CControl control;
};

TEST_F(CControlTest, ReadsCoordinateSystemsFromTheSettings) {
    // NumCoordSys=6 gives seven rows, because row 0 is an extra one that stays all zero.
    ASSERT_EQ(context()->coordSystems.size(), 7u);
    EXPECT_EQ(context()->coordSystems[1], (Vector4{1, 2, 3, 0}));
    EXPECT_EQ(context()->coordSystems[0], (Vector4{}));
}

TEST_F(CControlTest, SelectCoordSystemAppliesAndPublishesTheOffsets) {
    CPosClient* client = AddClient();
    context()->currentTool.store(5);
    control.SelectCoordSystem(2);
    EXPECT_EQ(context()->currentCoordSystem.load(), 2);
    EXPECT_EQ(context()->activeOffset, (Vector4{0.5, 0.5, 1.0, 0}));  // row 2 plus the tool's height on Z
    // 0x400 stands for the coordinate systems and 0x2000 for the offsets; one selection publishes
    // both.
    EXPECT_EQ(client->TakeChanges(), 0x400u | 0x2000u);
    const auto values = context()->positionServer->GetValues();
    EXPECT_EQ(values.currentCoordSystem, 2);
    EXPECT_EQ(values.coordSystems[1], (PositionServer::Vector{1, 2, 3, 0}));
    EXPECT_EQ(values.offsets, context()->activeOffset);
}

TEST_F(CControlTest, ZeroAllAxesMakesTheCurrentPositionProgramZero) {
    fixture.machinePosition = {1.25, -2.0, 0.5, 0};
    control.SelectCoordSystem(1);
    EXPECT_TRUE(control.ZeroAllAxes());
    for (int i = 0; i < 3; ++i) {
        // Program position is machine position minus active offset, so zeroing has to replace the
        // offset 1, 2, 3 of system 1 with 1.25, -2, 0.5.
        EXPECT_DOUBLE_EQ(fixture.machinePosition[i] - context()->activeOffset[i], 0.0) << i;
    }
    EXPECT_EQ(context()->positionsChanged.load(), 1);
}

TEST_F(CControlTest, RefreshClientsPublishesSystemsOffsetsAndUnits) {
    CPosClient* client = AddClient();
    fixture.ClearCalls();
    control.RefreshClients();
    EXPECT_EQ(client->TakeChanges(), 0x400u | 0x2000u | 0x100u);
    EXPECT_TRUE(fixture.WasCalled(9));  // forced, although the units did not change
    fixture.ClearCalls();
    // With false as the second argument, an unchanged mode makes no call 9, unlike the refresh
    // above.
    control.SetInchMode(true, false);  // already inch
    EXPECT_FALSE(fixture.WasCalled(9));
    control.SetInchMode(false, false);
    EXPECT_EQ(context()->units.load(), 1);
    EXPECT_STREQ(UnitAbbrevText(context()), "mm");
}

TEST_F(CControlTest, ToolStateRoundTripsThroughTheSettings) {
    context()->capabilities |= kCapToolChanger;
    // Entry 0 is no station: stations 1 to 4 are saved as "1 3 0 5" and the leading 0 is left out.
    g_stations = {0, 1, 3, 0, 5};
    context()->currentTool.store(3);
    control.SaveToolState(true);
    plat::Profile profile(ini);
    EXPECT_EQ(profile.GetInt("Settings", "Current Tool", -1), 3);
    EXPECT_EQ(profile.GetString("Settings", "Tool Stations"), "1 3 0 5");

    struct Case {
        const char* what;
        std::string current, stations;
        int tool;
    };
    // With a changer, a tool is restored only if it is defined and sits in a station. Tool 4 is
    // defined but in no station, and tool 12 is in station 1 but not defined, so both give 0.
    const std::vector<Case> cases = {
        {"tool in a station", "3", "1 3 0 5", 3},
        {"tool in no station", "4", "1 3 0 5", 0},
        {"tool not defined", "12", "12 0 0 0", 0},
        {"no stations kept", "3", "", 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(profile.WriteString("Settings", "Current Tool", c.current));
        ASSERT_TRUE(profile.WriteString("Settings", "Tool Stations", c.stations));
        // The 9 marks entries that loading didn't write. An empty station list must clear stations
        // 1 to 4 and leave entry 0 at 9.
        g_stations.fill(9);
        control.SaveToolState(false);
        EXPECT_EQ(context()->currentTool.load(), c.tool) << c.what;
        if (c.stations.empty()) {
            EXPECT_EQ(g_stations, (std::array<int, 5>{9, 0, 0, 0, 0})) << c.what;
        }
    }
}

TEST_F(CControlTest, ToolStateWithoutAChangerKeepsAnyDefinedTool) {
    RecordingOperator op;
    ScopedOperator scoped(op);
    plat::Profile profile(ini);
    // Tool 4 was dropped above for being in no station. Without the changer capability it is kept,
    // and its height 4 / 10 goes onto Z.
    ASSERT_TRUE(profile.WriteInt("Settings", "Current Tool", 4));
    control.SaveToolState(false);
    EXPECT_EQ(context()->currentTool.load(), 4);
    EXPECT_DOUBLE_EQ(context()->activeOffset[2], 0.4);
    EXPECT_EQ(op.CallsOf("atc").size(), 1u);  // the station buttons are refreshed
}

}  // namespace
