#pragma once
// Running a program through the engine in simulation and keeping the moves it executes: the machine is set up
// the way the application sets up its test controller (from a program INI when one is given, which is only
// read), and the moves are taken as each one starts. With compensation off, cutter compensation lets every
// block pass untouched, which gives the programmed path.

#include <string>
#include <vector>

#include "tools/pathsvg/PathSvg.h"

struct PathRunResult {
    bool ok = false;
    std::string error;             // why the machine could not be set up or the program not run
    int stopCode = 0;
    std::vector<PathMove> moves;   // each starting where the one before it ended
};

PathRunResult RunProgramPath(const std::string& programText, const std::string& iniFile, bool compensation);
