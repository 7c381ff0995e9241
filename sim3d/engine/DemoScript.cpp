/*
 * Reads a text file line by line through one owned handle; opening another path closes the earlier
 * file first, and without an open file reading gives nothing and rewinding does nothing.
 */
#include "sim3d/engine/DemoScript.h"

namespace sim3d {

bool DemoScript::open(const std::string& path)
{
    close();
    file_.reset(std::fopen(path.c_str(), "r"));
    return file_ != nullptr;
}

void DemoScript::close()
{
    file_.reset();
}

std::optional<std::string> DemoScript::readLine()
{
    if (!file_) return std::nullopt;
    char buf[255];
    if (!std::fgets(buf, sizeof buf, file_.get())) return std::nullopt;
    // An empty line comes back as an empty string, distinct from the nullopt at the end of the
    // file.
    std::string line(buf);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

void DemoScript::rewind()
{
    if (file_) std::rewind(file_.get());
}

}  // namespace sim3d
