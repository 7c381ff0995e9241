#pragma once
// The user's guide a program opens from Help: each program has one guide per edition, the Runwell guide
// with the 3D cell's chapter and the Stillwell guide without it, in its own folder under "help" beside
// the programs.
//
//   HelpGuideName(ProgramId::Pelrouter, 1)  -> "tvr_m_help"
//   HelpGuideName(ProgramId::Zormill, 0)    -> "zormill_b_help"

#include <filesystem>
#include <string>

#include "shell/base/ProgramBuild.h"

// The guide's name: the program's help prefix, then "_m_help" (Runwell, edition nonzero) or "_b_help".
std::string HelpGuideName(ProgramId program, int edition);

// The guide's folder: "help/<guide name>" in the program folder.
std::filesystem::path HelpGuideFolder(const std::filesystem::path& programFolder, ProgramId program, int edition);
