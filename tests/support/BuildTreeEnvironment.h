#pragma once
// The build tree's installation as a user who has never started a program finds it: the programs from build/apps
// and the shared files from build/share, every user and common folder (and the runtime folder) below the root
// given, empty. Whether the program installs its own operator is left to the test.
#include <filesystem>

#include "shell/app/CWKAV32App.h"

inline ShellEnvironment BuildTreeEnvironment(const std::filesystem::path& root)
{
    ShellEnvironment env;
    env.programFolder = std::filesystem::path(WKAV_BINARY_DIR) / "apps";
    env.roots.commonFiles = std::filesystem::path(WKAV_BINARY_DIR) / "share";
    env.roots.userData = root / "data";
    env.roots.userDocuments = root / "docs";
    env.roots.commonData = root / "common-data";
    env.roots.commonDocuments = root / "common-docs";
    env.runtimeFolder = root / "run";
    std::filesystem::create_directories(env.runtimeFolder);
    return env;
}
