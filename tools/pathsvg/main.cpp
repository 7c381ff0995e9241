// pathsvg: draws the programmed and the compensated path of an NC program (XY plane) as an SVG picture.
//
//   pathsvg [--ini FILE] PROGRAM.nc OUT.svg
//
// The program runs twice in simulation, once with cutter compensation and once without; the machine (and its
// offset registers, section "Offsets") comes from the program INI given, which is only read.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/pathsvg/PathRun.h"
#include "tools/pathsvg/PathSvg.h"

int main(int argc, char** argv)
{
    std::string ini, program, out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--ini" && i + 1 < argc) {
            ini = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && program.empty()) {
            program = arg;
        } else if (!arg.empty() && arg[0] != '-' && out.empty()) {
            out = arg;
        } else {
            program.clear();
            break;
        }
    }
    if (program.empty() || out.empty()) {
        std::fprintf(stderr, "usage: pathsvg [--ini FILE] PROGRAM.nc OUT.svg\n");
        return 2;
    }
    std::ifstream in(program, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pathsvg: cannot read %s\n", program.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    const PathRunResult programmed = RunProgramPath(text.str(), ini, false);
    const PathRunResult compensated = RunProgramPath(text.str(), ini, true);
    for (const PathRunResult* r : {&programmed, &compensated})
        if (!r->ok) {
            std::fprintf(stderr, "pathsvg: %s\n", r->error.c_str());
            return 2;
        }
    const std::string name = program.substr(program.find_last_of('/') + 1);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << PathSvg(programmed.moves, compensated.moves, name);
    if (!file.flush()) {
        std::fprintf(stderr, "pathsvg: cannot write %s\n", out.c_str());
        return 2;
    }
    if (compensated.stopCode != 1) std::fprintf(stderr, "pathsvg: the run stopped with code %d\n", compensated.stopCode);
    return 0;
}
