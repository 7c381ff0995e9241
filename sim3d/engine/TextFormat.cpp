/*
 * Turns values into text by three routes: printf-style with C variable arguments, fixed notation
 * with a given number of decimals, and a format string with typed arguments. The last, formatText,
 * rebuilds each directive with limited widths and hands it to snprintf with one value of the
 * matching type. Mismatched or absent arguments thus write nothing instead of being misread.
 */
#include "sim3d/engine/TextFormat.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace sim3d {

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and the original is left
    // for the writing pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    // n leaves out the terminator: "abc" gives 3, is written into 4 characters and trimmed to 3.
    // An encoding error or empty result returns an empty string.
    if (n > 0) {
        out.resize(std::size_t(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(std::size_t(n));
    }
    va_end(args);
    return out;
}

std::string fixedText(double value, int decimals)
{
    char buf[512];
    // to_chars ignores the locale, so the decimal separator is a point. Text that does not fit the
    // buffer becomes "0", as for 1e300 with 300 decimals.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

namespace {

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Each conversion takes the next argument, even an unknown one; "%%" takes none. A '*' width is
// not supported and counts as an unknown conversion.
std::string formatText(std::string_view fmt, std::initializer_list<FormatArg> args)
{
    std::string out;
    auto next = args.begin();
    std::size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        std::size_t start = i++;
        if (i < fmt.size() && fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Flags, width and precision are copied into a directive of our own (widths held to 3 digits).
        std::string directive = "%";
        while (i < fmt.size() && isFlag(fmt[i])) directive += fmt[i++];
        std::size_t digits = 0;
        while (i < fmt.size() && isDigit(fmt[i])) {
            // Digits after the third are read but dropped, so "%12345d" is written with width 123.
            if (digits++ < 3) directive += fmt[i];
            ++i;
        }
        if (i < fmt.size() && fmt[i] == '.') {
            directive += fmt[i++];
            digits = 0;
            while (i < fmt.size() && isDigit(fmt[i])) {
                if (digits++ < 3) directive += fmt[i];
                ++i;
            }
        }
        // Length modifiers are skipped because the argument's real type is known; integers get
        // "ll" added below.
        while (i < fmt.size() && (fmt[i] == 'h' || fmt[i] == 'l' || fmt[i] == 'L' || fmt[i] == 'q' || fmt[i] == 'j' ||
                                  fmt[i] == 'z' || fmt[i] == 't'))
            ++i;
        if (i >= fmt.size()) {
            out.append(fmt.substr(start));  // an unfinished conversion stays as it is
            break;
        }
        char conv = fmt[i++];
        const FormatArg* arg = next != args.end() ? &*next++ : nullptr;
        // Numbers are cut at 511 characters, so a width of 600 yields 511. A case that breaks
        // early leaves the buffer empty and adds nothing.
        char buf[512];
        buf[0] = '\0';
        switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'c': {
            long long v = 0;
            if (!arg || std::holds_alternative<std::string_view>(*arg)) break;
            // A real value under an integer conversion loses its fraction: 3.9 gives 3.
            v = std::holds_alternative<long long>(*arg) ? std::get<long long>(*arg) : (long long)std::get<double>(*arg);
            std::string s = directive + (conv == 'c' ? "c" : std::string("ll") + conv);
            if (conv == 'c')
                std::snprintf(buf, sizeof buf, s.c_str(), int(v));
            else
                std::snprintf(buf, sizeof buf, s.c_str(), v);
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G': {
            if (!arg || std::holds_alternative<std::string_view>(*arg)) break;
            double v = std::holds_alternative<double>(*arg) ? std::get<double>(*arg) : double(std::get<long long>(*arg));
            std::snprintf(buf, sizeof buf, (directive + conv).c_str(), v);
            break;
        }
        case 's': {
            if (!arg) break;
            std::string text;
            if (auto* sv = std::get_if<std::string_view>(arg))
                text = std::string(*sv);
            else if (auto* ll = std::get_if<long long>(arg))
                text = std::to_string(*ll);
            else
                text = format("%f", std::get<double>(*arg));
            // Width and precision apply to the text; the text itself is never cut by the buffer.
            int n = std::snprintf(nullptr, 0, (directive + 's').c_str(), text.c_str());
            if (n > 0) {
                std::vector<char> big(std::size_t(n) + 1);
                std::snprintf(big.data(), big.size(), (directive + 's').c_str(), text.c_str());
                out.append(big.data(), std::size_t(n));
            }
            // The text is already in the result, so this skips the shared append after the switch.
            continue;
        }
        default:
            // Unknown conversions (also %n and %p) write nothing.
            break;
        }
        out += buf;
    }
    return out;
}

}  // namespace sim3d
