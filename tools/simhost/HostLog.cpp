#include "tools/simhost/HostLog.h"

HostLog::HostLog(const std::string& file)
{
    if (file.empty()) return;
    file_ = std::fopen(file.c_str(), "a");
    ok_ = file_ != nullptr;
}

HostLog::~HostLog()
{
    if (file_) std::fclose(file_);
}

void HostLog::line(std::string_view prefix, std::string_view text)
{
    // A reply may end in its own line break: one line each all the same.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    for (std::FILE* out : {stdout, file_}) {
        if (!out) continue;
        std::fwrite(prefix.data(), 1, prefix.size(), out);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fputc('\n', out);
        std::fflush(out);
    }
}
