#pragma once
// The factory defaults a program's installation provides in the master copy of its data folder, which
// Restore Settings brings back: the user-interface settings file as a new user starts with it
// ("WZORMILL.FIB" for Zormill: the preferences, with the folders left to each user) and the
// command-security table with every command allowed ("Security.fib").
//
//   WriteFactoryDefaults(share / "Korvanta" / title / "AppData", ProgramBuildOf(ProgramId::Zormill));

#include <filesystem>

struct ProgramBuild;

// False when a file could not be written.
bool WriteFactoryDefaults(const std::filesystem::path& folder, const ProgramBuild& build);
