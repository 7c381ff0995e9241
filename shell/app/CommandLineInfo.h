#pragma once
// CMyCommandLineInfo: the program's own flags on the command line.
//   -T          the main window is always on top
//   -E          start laid out for use beside learning material
//   -L<sep>path load that program file at start (-L:/work/part.nc); a path without an extension is
//               not loaded; a path that does not exist is looked for in the documents folder
// Flags are recognised after "-" or "/" in either case; the path keeps its case, since file names on
// this system are case-sensitive. An argument beginning with a folder of the root ("/tmp/...") is a
// path, not a flag. Options with values ("M", "DS", "SIMATC", "TD") are read from the
// argument list with FindCommandOption instead.

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

class CMyCommandLineInfo {
public:
    bool loadFile = false;
    bool alwaysOnTop = false;
    bool learningLayout = false;
    std::string loadPath;

    // exists tells whether a file is there (a test can answer for the disk).
    using ExistsFunction = std::function<bool(const std::filesystem::path&)>;

    // One argument as the framework hands it over: flag set when it began with "-" or "/", text
    // without that character.
    void ParseParam(std::string_view text, bool flag, const std::filesystem::path& documentsFolder,
                    const ExistsFunction& exists);
    // Every argument (argv without the program); arguments that are not flags are left alone.
    void Parse(std::span<const std::string> arguments, const std::filesystem::path& documentsFolder,
               const ExistsFunction& exists = {});
};

// True when the "M" option chooses simulation: its value begins with an upper-case "T".
bool MachineOptionChoosesSimulation(std::span<const std::string> arguments);
