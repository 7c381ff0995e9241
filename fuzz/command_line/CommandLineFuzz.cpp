// The command line and program-line texts are outside input: split, look up and copy them every way the
// program does, into bounded buffers.
#include "core/base/SupportRoutines.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args = SplitCommandLine({}, text);
    std::string value;
    for (const char* name : {"M", "DS", "SIMATC", "TD", ""}) {
        FindCommandOption(args, name, &value);
        FindCommandOption(args, name, nullptr);
    }
    QuotedText(text);
    FileNamePart(text);
    std::string number = text;
    TrimNumberText(number);
    std::string cstr = text.c_str();  // up to the first zero byte, as a C text
    TrimNumberText(cstr.data());
    char small[16];
    char* end = StrCopyEnd(small, cstr.c_str());
    AppendNumber(std::span(small).subspan(static_cast<size_t>(end - small)), static_cast<long>(size) - 1000);
    char bounded[9];
    CopyBounded(bounded, cstr.c_str(), sizeof bounded - 1);
    return 0;
}
