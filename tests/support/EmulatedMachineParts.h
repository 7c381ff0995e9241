#pragma once
// What the test machines over the emulated card have in common (StepperMachine, TickedMachine): the emulated card
// parts, a data folder of their own with the program INI and the settings reader over it, and the machine context.
// The process-wide settings a machine changes (the context extensions, the card's device name, the service thread,
// the current folder) are put back when it goes, so that the next test in the same program starts from the
// process's own.

#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/ProfileSettingsReader.h"
#include "core/controllers/StepperController.h"
#include "core/engine/Interpreter.h"
#include "core/machine/MachineConfig.h"
#include "platform/Profile.h"
#include "tests/support/EmulatedCardParts.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

struct EmulatedMachineParts : EmulatedCardParts {
    EmulatedMachineParts(const std::string& iniName, const std::string& iniText)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "wkav-machine-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
        ini = folder / iniName;
        std::ofstream(ini, std::ios::binary) << iniText;
        plat::Profile::Forget(ini);
        settings = std::make_unique<ProfileSettingsReader>(ini);
        savedExtensions = GetContextExtensions();
        RegisterMachineConfig();
        RegisterInterpreterExtensions();
        SetStepCardDevice(rig.Name());
        SetStepServiceThread(false);
    }
    ~EmulatedMachineParts()
    {
        LeaveDataFolder();
        SetStepServiceThread(true);
        SetStepCardDevice(CStepperCard::kDeviceName);
        GetContextExtensions() = savedExtensions;
        plat::Profile::Forget(ini);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    EmulatedMachineParts(const EmulatedMachineParts&) = delete;
    EmulatedMachineParts& operator=(const EmulatedMachineParts&) = delete;

    // The code files are named relative to the data folder, which the programs make the current directory; the
    // context reads them from the source tree's resources. False when that folder cannot be entered.
    bool EnterDataFolder()
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) savedDirectory = cwd;
        if (chdir(WKAV_SOURCE_DIR "/resources") != 0) return false;
        context.clock = &clock;
        context.settings = settings.get();
        return true;
    }
    void LeaveDataFolder()
    {
        if (!savedDirectory.empty()) (void)chdir(savedDirectory.c_str());
        savedDirectory.clear();
    }

    std::filesystem::path folder;
    std::filesystem::path ini;
    std::unique_ptr<ProfileSettingsReader> settings;
    MachineContext context;
    ContextExtensions savedExtensions;
    std::string savedDirectory;
    bool started = false;
};
