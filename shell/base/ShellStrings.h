#pragma once
// The shell's texts by number (messages, prompts, captions). Defaults are compiled in; a resource pack
// named by [CUSTOMIZE] "Resources" may replace them.

#include <QString>
#include <cstdint>
#include <string>

void RegisterShellStrings();
QString Str(std::uint32_t id);
std::string StdStr(std::uint32_t id);
// The text with "%s" / "%d" filled in order (printf style, only those two).
std::string FormatStr(std::uint32_t id, std::initializer_list<std::string> args);
