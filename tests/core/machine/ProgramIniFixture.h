#pragma once
// A program INI ("ZORMILL.INI") in a folder of its own that goes after the test, written and read as text; the
// profile layer forgets what it cached of the file each time a test writes it. A test may make the file
// read-only: the folder still goes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Profile.h"

class ProgramIniFixture : public ::testing::Test {
protected:
    explicit ProgramIniFixture(const char* label) : label_(label) {}
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / ("wkav-" + label_ + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ini = folder / "ZORMILL.INI";
    }
    void TearDown() override {
        namespace fs = std::filesystem;
        plat::Profile::Forget(ini);
        std::error_code error;
        fs::permissions(ini, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(folder, error);
    }
    void WriteIni(const std::string& text) {
        std::ofstream(ini, std::ios::binary) << text;
        plat::Profile::Forget(ini);
    }
    std::string ReadIni() const {
        std::ifstream in(ini, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder, ini;

private:
    std::string label_;
};
