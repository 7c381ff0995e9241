#pragma once
// Locale-independent reading of the numbers in program lines, expressions and
// code-definition files. The shell sets the process locale, which would make
// strtod read "1,5" as a number in some languages; these never do.
#include <cstdint>
#include <string_view>

// Reads a decimal number at the start of `text` the way strtod does (optional
// sign, digits with an optional point, optional exponent) but always with "."
// as the point and without skipping leading white space. Returns the number of
// characters consumed, 0 when there is no number; `value` is then 0.
std::size_t ReadDecimal(std::string_view text, double& value);

// Reads an integer written as decimal, "0x" hexadecimal or leading-0 octal,
// after optional blanks and an optional sign (strtol with base 0). Returns the
// characters consumed (0 when there is no number). Values beyond 64 bits
// saturate.
std::size_t ReadInteger(std::string_view text, std::int64_t& value);

// The code key of a program number: whole numbers keep their value, numbers
// with one decimal digit get a key of their own (81.1 -> 8110), a second
// decimal digit is ignored. Used identically by the loader and the parser.
// Numbers beyond the 32-bit range saturate instead of overflowing.
std::int32_t CodeKey(double value);

// The number truncated toward zero, saturated to 32 bits (0 for NaN).
std::int32_t TruncateToKey(double value);
