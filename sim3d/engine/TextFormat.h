#pragma once
// printf-style formatting for the engine's texts. Formats written in the code go through format();
// formats that come from outside (texts of the language file) go through formatText(), which takes
// its arguments with their types and never reads an argument that is not there, whatever
// conversions the text holds.
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace sim3d {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A number written with a fixed count of decimals ("%.*f"), in the C locale whatever the process's.
std::string fixedText(double value, int decimals);

using FormatArg = std::variant<long long, double, std::string_view>;

// Conversions d i u x X o c e E f F g G s and %%, with flags, width and precision; length modifiers
// are ignored. A conversion without an argument writes nothing; an argument of another kind is
// converted (a number for %s is written as text, a text for a number conversion writes nothing).
std::string formatText(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace sim3d
