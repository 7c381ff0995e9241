#pragma once
// The host's command line: a layout to open, the mode to open it in, where its lines come from and how the host
// runs.
//
//   simhost [--mode N] [--serial] [--show-joints] [--log FILE] [--logo3d LAYOUT] [--virtual-clock]
//           [--feed FILE] [--pace SECONDS] [--reply-wait SECONDS] [--quit-at-end] [--grab FILE]
//           [--grab-after SECONDS] [LAYOUT]
//   simhost --lines | --example CELL | --help
#include <optional>
#include <string>
#include <vector>

struct HostOptions {
    std::string layout;             // the file to open ("" for none)
    int mode = 0;                   // 1 to 5; 0: by the layout's kind
    bool serial = false;            // open the serial line once the layout is open
    bool showJoints = false;        // the joint-value display, which also echoes each serial line
    std::string logFile;            // every reply and note is appended here ("" for none)
    std::string logo3D;             // the control's Logo3D property: it opens that layout itself
    bool virtualClock = false;      // a virtual clock, moved 55 ms per tick as fast as the host can
    bool quitAtEnd = false;         // leave once the input has ended and no demo script runs
    std::string grabFile;           // the window is written there as a PNG once the layout is drawn
    double grabAfter = 0;           // ... and this many seconds of the simulation's clock have passed
    std::string feedFile;           // a transcript of lines fed to the control instead of the standard input
    double pace = 0;                // seconds of the simulation's clock between two lines fed
    double replyWait = 10;          // seconds a transcript's awaited reply may take
};

// What the command line asks for besides running the host: a text to print and leave.
enum class HostPrint { None, Usage, Lines, Example };

// The options, or the problem with them (usage text included).
struct ParsedOptions {
    std::optional<HostOptions> options;
    std::string problem;
    HostPrint print = HostPrint::None;  // with options empty: print this (the usage, the lines, a cell's example)
    std::string exampleCell;
};
ParsedOptions ParseHostOptions(const std::vector<std::string>& arguments);

// The mode a layout opens in unless the options name one: a cell layout (".3DC") in cell simulation (4), a
// CIM layout (".K5Q") in CIM simulation (3), a demo script (".DMO") in cell simulation, where the script's own
// LOADFILE lines choose the mode of what they load. 0 for any other file (process control, mode 5, is only
// ever chosen by the option).
int DefaultModeFor(const std::string& layout);

// The name of a mode ("CellSimulation"), "" for none.
std::string ModeName(int mode);

extern const char* const kHostUsage;
