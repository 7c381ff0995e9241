/*
 * Splits a host command into fields and converts them to 32-bit integers, giving no result at all
 * once a field that it reads is bad. ParseNumericCommand takes one field after another through
 * nextField, which shortens the remaining text, and checks each with wholeInteger.
 */
#include "sim3d/CellSim/HostCommandCheck.h"

#include "platform/NumberText.h"

#include <cctype>
#include <limits>

namespace sim3d {

namespace {

// The next blank-separated field, or an empty view at the end.
std::string_view nextField(std::string_view& rest)
{
    std::size_t i = 0;
    while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
    std::size_t j = i;
    while (j < rest.size() && !std::isspace(static_cast<unsigned char>(rest[j]))) ++j;
    std::string_view field = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return field;
}

std::optional<std::int32_t> wholeInteger(std::string_view field)
{
    std::size_t used = 0;
    const std::optional<long long> v = plat::ScanInteger(field, 10, &used);
    // The number must fill the field: in "5;" the scan uses one character of two, so it is
    // refused.
    if (!v || used != field.size()) return std::nullopt;
    if (*v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(*v);
}

}  // namespace

std::optional<NumericCommand> ParseNumericCommand(std::string_view text)
{
    std::string_view rest = text;
    if (nextField(rest).empty()) return std::nullopt;
    const std::optional<std::int32_t> index = wholeInteger(nextField(rest));
    if (!index) return std::nullopt;
    NumericCommand c;
    c.index = *index;
    // "CNCSETPOS 2 10 -5" gives index 2, values 10 and -5, and count 2; the other values stay 0.
    for (std::string_view field = nextField(rest); !field.empty() && c.count < int(c.values.size());
         field = nextField(rest)) {
        const std::optional<std::int32_t> v = wholeInteger(field);
        if (!v) return std::nullopt;
        c.values[std::size_t(c.count++)] = *v;
    }
    return c;
}

}  // namespace sim3d
