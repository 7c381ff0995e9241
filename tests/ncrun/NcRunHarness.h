#pragma once
// ncrun driven in the test's process: a command line in, what it printed and its exit status out; the lines of
// its report that begin with a label; scratch files for programs and INIs.

#include "tools/ncrun/NcRunOptions.h"
#include "tools/ncrun/NcRunner.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct NcRunResult {
    int status = -1;
    std::string out, err;
};

inline NcRunResult RunTool(const std::vector<std::string>& arguments)
{
    NcRunOptions options;
    std::string error;
    NcRunResult r;
    if (!ParseNcRunOptions(arguments, options, error)) {
        r.err = error;
        return r;
    }
    std::ostringstream out, err;
    r.status = RunNcProgram(options, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

inline std::vector<std::string> Lines(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

inline std::string ScratchFile(const std::string& name, const std::string& text)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("wkav-ncrun-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(path) << text;
    return path.string();
}
