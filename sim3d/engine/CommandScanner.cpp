/*
 * Walks a command text from left to right, with pos_ as the read position the field readers share.
 * The first field that cannot be read sets failed_, and from then on each reader gives nothing, so
 * a caller may read a whole row of fields and check fields() once at the end.
 */
#include "sim3d/engine/CommandScanner.h"

#include "platform/NumberText.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace sim3d {

// The cast is needed because isspace is undefined for negative char values other than EOF.
void CommandScanner::skipSpace()
{
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
}

std::optional<std::string> CommandScanner::word()
{
    if (failed_) return std::nullopt;
    skipSpace();
    std::size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (pos_ == start) {
        failed_ = true;
        return std::nullopt;
    }
    ++fields_;
    std::string_view w = text_.substr(start, pos_ - start);
    // A longer word is cut but consumed whole, so the next field starts after it.
    return std::string(w.substr(0, 255));
}

std::optional<std::int32_t> CommandScanner::integer()
{
    if (failed_) return std::nullopt;
    skipSpace();
    std::size_t used = 0;
    std::optional<long long> v = plat::ScanInteger(text_.substr(pos_), 10, &used);
    if (!v) {
        failed_ = true;
        return std::nullopt;
    }
    pos_ += used;
    ++fields_;
    long long x = *v;
    // 3000000000 becomes 2147483647 and still counts as a field read.
    if (x > std::numeric_limits<std::int32_t>::max()) x = std::numeric_limits<std::int32_t>::max();
    if (x < std::numeric_limits<std::int32_t>::min()) x = std::numeric_limits<std::int32_t>::min();
    return std::int32_t(x);
}

std::optional<float> CommandScanner::real()
{
    if (failed_) return std::nullopt;
    skipSpace();
    std::size_t used = 0;
    std::optional<double> v = plat::ScanDouble(text_.substr(pos_), &used);
    // A number too large for float, such as 1e39, ends the scan instead of being clamped as
    // integers are.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max()) {
        failed_ = true;
        return std::nullopt;
    }
    pos_ += used;
    ++fields_;
    return float(*v);
}

}  // namespace sim3d
