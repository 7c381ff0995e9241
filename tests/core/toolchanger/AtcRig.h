#pragma once
// A mill with a tool changer, set up the way the application sets it up: the fixture controller on the
// stepper card's slot (so the board's delays count, on a self-advancing virtual clock), a program INI in a
// scratch folder, the tool changer's extension points, and emulated boards on the ports a test adds.
//
//   AtcRig rig;
//   rig.AddBoard(0);
//   rig.Ini("[Settings]\nCapabilities=67\n");
//   ASSERT_EQ(rig.Init(), 1);
#include "core/base/SupportRoutines.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/ProfileSettingsReader.h"
#include "core/controllers/FixtureController.h"
#include "core/engine/EngineRun.h"
#include "core/machine/HardwareIO.h"
#include "core/testing/RecordingOperator.h"
#include "core/toolchanger/AccessoryBoard.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"
#include "driver/emulated/EmulatedAccessoryBoard.h"
#include "driver/emulated/EmulatedParallelPort.h"
#include "platform/Clock.h"
#include "platform/ParallelPort.h"

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The tools tests use: 1..8 defined, tool n in library station n (so 1..4 fit the changer), 0 the reference.
inline int RigToolStation(int n) { return n >= 1 && n <= 8 ? n : 0; }

class AtcRig {
public:
    AtcRig()
    {
        ForgetPortDevices();
        LptResetAll();
        ClearSimulatedSensorBytes();
        saved_ = GetContextExtensions();
        RegisterToolChangerExtensions();
        ContextExtensions& ext = GetContextExtensions();
        ext.isToolDefined = [](int n) { return n >= 0 && n <= 8 ? 1 : 0; };
        ext.toolCount = [] { return 21; };
        ext.toolStation = [](int n) { return stations()[static_cast<std::size_t>(n >= 0 && n <= 20 ? n : 0)]; };
        for (int n = 0; n <= 20; ++n) stations()[static_cast<std::size_t>(n)] = RigToolStation(n);
        std::string pattern = (std::filesystem::temp_directory_path() / "wkav-atc-XXXXXX").string();
        dir_ = mkdtemp(pattern.data()) ? pattern : std::string();
        ini_ = std::filesystem::path(dir_) / "ZORMILL.INI";
        context.clock = &clock;
    }
    ~AtcRig()
    {
        if (initialised_) ShutdownMachineContext(&context);
        SetMachineContext(nullptr);
        GetContextExtensions() = saved_;
        SetToolChangerRunCheck(nullptr);
        StoreArgs({});
        LptResetAll();
        ClearSimulatedSensorBytes();
        SetSimulatedSensorsAllowed(false);
        boards_ = {};
        ports_ = {};
        ForgetPortDevices();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Tool n's station in the library (1-based; 0 none).
    static std::array<int, 21>& stations()
    {
        static std::array<int, 21> table{};
        return table;
    }

    emu::EmulatedAccessoryBoard& AddBoard(int port, emu::EmulatedAccessoryBoard::Settings settings = {})
    {
        ports_[static_cast<std::size_t>(port)] = std::make_unique<emu::EmulatedParallelPort>(port);
        boards_[static_cast<std::size_t>(port)] =
            std::make_unique<emu::EmulatedAccessoryBoard>(*ports_[static_cast<std::size_t>(port)], clock, settings);
        return *boards_[static_cast<std::size_t>(port)];
    }
    emu::EmulatedAccessoryBoard& Board(int port = 0) { return *boards_[static_cast<std::size_t>(port)]; }
    emu::EmulatedParallelPort& Port(int port = 0) { return *ports_[static_cast<std::size_t>(port)]; }

    void Ini(const std::string& text) { std::ofstream(ini_) << text; }
    std::string IniText() const
    {
        std::ifstream in(ini_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Args(std::vector<std::string> arguments) { StoreArgs(arguments); }

    // Sets the machine context up with the fixture controller on the card's slot (type 1) or, with
    // simulated, on the test controller's (type 3).
    int Init(bool simulated = false)
    {
        settings_ = std::make_unique<ProfileSettingsReader>(ini_);
        context.settings = settings_.get();
        fixture_ = std::make_unique<FixtureController>(simulated ? kControllerTest : kControllerStepper);
        initialised_ = true;
        return InitMachineContext(&context, simulated ? kControllerTest : kControllerStepper);
    }
    FixtureController& Fixture() { return *fixture_; }
    AtcState& State() { return *context.toolChanger; }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const auto& b : op.Boxes()) out.push_back(b.text);
        return out;
    }

    plat::VirtualClock clock{plat::VirtualClock::Mode::AutoAdvance};
    RecordingOperator op;
    ScopedOperator useOperator{op};
    MachineContext context;

private:
    // A port opened with no emulated device behind it leaves the host's port device registered.
    static void ForgetPortDevices()
    {
        for (int i = 0; i < plat::kParallelPortCount; ++i)
            plat::DeviceNamespace::global().remove(plat::ParallelPortDeviceName(i));
    }

    ContextExtensions saved_;
    std::string dir_;
    std::filesystem::path ini_;
    std::unique_ptr<ProfileSettingsReader> settings_;
    std::unique_ptr<FixtureController> fixture_;
    std::array<std::unique_ptr<emu::EmulatedParallelPort>, 4> ports_;
    std::array<std::unique_ptr<emu::EmulatedAccessoryBoard>, 4> boards_;
    bool initialised_ = false;
};
