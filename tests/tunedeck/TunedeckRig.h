#pragma once
// Tunedeck's installation and user in a temporary folder: the program folder with "CNC.INI" and the
// installation's stamp, empty user folders, a machine key store, and a recording operator that
// answers every box. Start() runs the start-up; Sheet() makes the sheet over the program INI.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/CConfigureSheet.h"
#include "config/CSetupApp.h"
#include "core/testing/RecordingOperator.h"

class TunedeckRig : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "CNC.INI" with the edition and the all-users setting.
    void WriteCncIni(int edition, int allUsers = 0) const;
    bool Start();
    std::unique_ptr<CConfigureSheet> Sheet();

    std::filesystem::path ProgramIni() const;
    // The program INI's text; none when the file does not exist.
    std::optional<std::string> IniText() const;
    void WriteIni(const std::string& text) const;
    std::string IniValue(const std::string& section, const std::string& key) const;
    std::vector<std::string> BoxTexts() const;

    std::filesystem::path root;
    SetupEnvironment env;
    RecordingOperator op;
    std::unique_ptr<CSetupApp> app;
};
