/*
 * Splits and searches command-line arguments, tidies number texts, copies text into bounded
 * buffers and shows operator messages. The routines work on their parameters alone, except for the
 * stored arguments, which are shared behind a mutex, and the message box, which goes through the
 * operator interface.
 */
#include "core/base/SupportRoutines.h"

#include "core/base/IOperator.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <mutex>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsOptionSign(char c) { return c == '-' || c == '/'; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 127 may be;
               // hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::mutex gArgsMutex;
std::vector<std::string> gArgs;

constexpr std::size_t kMessageTextMax = 255;

}  // namespace

std::string FileNamePart(std::string_view path)
{
    std::size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::vector<std::string> SplitCommandLine(std::span<const std::string> arguments, std::string_view text)
{
    std::vector<std::string> out(arguments.begin(), arguments.end());
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        // Blanks at the end leave start equal to i, so no empty word is added. Quotes have no
        // special meaning: a quoted name with a blank in it becomes two words.
        if (i > start) out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

bool FindCommandOption(std::span<const std::string> arguments, std::string_view name, std::string* value)
{
    for (const std::string& arg : arguments) {
        bool option = !arg.empty() && IsOptionSign(arg[0]);
        if (name.empty()) {
            if (option) continue;
            if (value) *value = arg;
            return true;
        }
        if (!option) continue;
        std::string_view rest = std::string_view(arg).substr(1);
        if (value) {
            // A prefix is enough here, so the name "c" matches "/Config" and yields "onfig"; the
            // first match wins.
            if (rest.size() < name.size() || !EqualsIgnoreCase(rest.substr(0, name.size()), name)) continue;
            *value = std::string(rest.substr(name.size()));
            return true;
        }
        if (EqualsIgnoreCase(rest, name)) return true;
    }
    return false;
}

std::string StrDup(const char* text) { return text ? std::string(text) : std::string(); }

void TrimNumberText(std::string& text)
{
    std::size_t point = text.find('.');
    // With an exponent the last zeros belong to it: cutting "1.5e+10" would change the number.
    if (point == std::string::npos || text.find_first_of("eE") != std::string::npos) return;
    std::size_t end = text.find_last_not_of('0');
    // In "2.000000" the last character other than 0 is the point itself, so it goes too; in
    // "1.500000" it is the 5 at index 2, and the text is cut from 3.
    text.erase(end == point ? point : end + 1);
}

char* TrimNumberText(char* text)
{
    if (!text) return text;
    std::string s(text);
    TrimNumberText(s);
    std::memcpy(text, s.c_str(), s.size() + 1);  // never longer than before
    return text;
}

char* StrCopyEnd(std::span<char> destination, const char* source)
{
    if (destination.empty()) return destination.data();
    std::size_t n = source ? strnlen(source, destination.size() - 1) : 0;
    if (n) std::memcpy(destination.data(), source, n);
    destination[n] = '\0';
    return destination.data() + n;
}

char* AppendNumber(std::span<char> destination, long n)
{
    char digits[24];
    // to_chars writes no terminator, so one byte is held back for it.
    auto result = std::to_chars(digits, digits + sizeof digits - 1, n);
    *result.ptr = '\0';
    return StrCopyEnd(destination, digits);
}

std::string QuotedText(std::string_view text)
{
    std::size_t open = text.find('"');
    if (open == std::string_view::npos) return std::string(text);
    std::size_t close = text.find('"', open + 1);
    // For say "hi" the quotes are at 4 and 7, giving a length of 2.
    std::size_t len = close == std::string_view::npos ? std::string_view::npos : close - open - 1;
    return std::string(text.substr(open + 1, len));
}

char* CopyBounded(char* destination, const char* source, std::size_t n)
{
    std::size_t len = source ? strnlen(source, n) : 0;
    if (len) std::memcpy(destination, source, len);
    destination[len] = '\0';
    return destination;
}

void StoreArgs(std::span<const std::string> arguments)
{
    std::lock_guard lock(gArgsMutex);
    gArgs.assign(arguments.begin(), arguments.end());
}

std::vector<std::string> GetArgs()
{
    std::lock_guard lock(gArgsMutex);
    return gArgs;
}

int ShowMessageText(std::string_view text)
{
    MessageBoxRequest request;
    // The cut comes first; replacing "~" one for one keeps the length.
    request.text = std::string(text.substr(0, kMessageTextMax));
    std::replace(request.text.begin(), request.text.end(), '~', '\n');
    return Operator().MessageBox(request) == AnswerOk ? 1 : 0;
}
