#pragma once
// The places a program of the suite uses (a control program's or the configuration program's environment), all
// below one scratch folder: its program folder, the user's and the common data and document folders, the shared
// files and the runtime folder (the program and runtime folders made), and a fixed clock.
#include <cstdint>
#include <filesystem>

template <class Environment>
void PlaceInScratchFolder(Environment& env, const std::filesystem::path& root)
{
    env.programFolder = root / "bin";
    env.roots.userData = root / "data";
    env.roots.userDocuments = root / "docs";
    env.roots.commonData = root / "common-data";
    env.roots.commonDocuments = root / "common-docs";
    env.roots.commonFiles = root / "share";
    env.runtimeFolder = root / "run";
    env.now = [] { return std::int64_t{2000000000}; };
    std::filesystem::create_directories(env.programFolder);
    std::filesystem::create_directories(env.runtimeFolder);
}
