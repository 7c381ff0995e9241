#pragma once
// Numbers in settings texts, always in the C locale: a German desktop must not
// turn "0.5" into "0,5" in a file that another program or machine reads back.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Reads an integer at the start of text after leading blanks, as strtol does.
// base 10 reads decimal only; base 0 reads like "%li": "0x" hexadecimal, a
// leading zero octal, else decimal. Values beyond the range saturate. Returns
// nothing when no digit is there; *used (when given) gets the characters read.
std::optional<long long> ScanInteger(std::string_view text, int base, std::size_t* used = nullptr);

// Reads a floating-point number at the start of text after leading blanks, as
// strtod does ("1.5e3", "-.5", "0x1p4", "inf"). Nothing when no number is there.
std::optional<double> ScanDouble(std::string_view text, std::size_t* used = nullptr);

// "%g": six significant digits, the shorter of fixed and exponent form.
std::string FormatDouble(double value);

// "%d"
std::string FormatInteger(long long value);

}  // namespace plat
