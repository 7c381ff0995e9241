#pragma once
// What sets the five control programs apart: names of their files, words and defaults. One code base
// builds them all; each program's main() picks its build record and hands it to the application object.
//
//   const ProgramBuild& build = ProgramBuildOf(ProgramId::Zormill);
//   build.programIni  -> "ZORMILL.INI"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ProgramId { Zormill, Kavmill, Pelrouter, Zorlathe, Kavlathe };

struct ProgramBuild {
    ProgramId id;
    std::string_view name;           // the program's own name, as in "Select Exit to exit WZORMILL"
    std::string_view modelName;      // follows "Runwell for " / "Stillwell for " in the title
    std::string_view programIni;     // program INI in the data folder
    std::string_view uiWord;         // user-interface settings file: uiWord + ".INI"
    std::string_view workspaceExt;   // extension of workspace files
    bool lathe = false;              // two axes, the lathe's engine and code file
    int initialMode = 1;             // default of the "InitialMode" preference
    std::vector<std::uint16_t> securityIds;  // the default command-security table, in order

    // "Runwell for <model>" (edition nonzero) or "Stillwell for <model>".
    std::string Title(int edition) const;
};

const ProgramBuild& ProgramBuildOf(ProgramId id);
