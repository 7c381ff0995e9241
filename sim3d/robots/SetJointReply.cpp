/*
 * Builds the SETJOINT text from up to eight values, each forced into whole 32-bit range first, and
 * sends it as a cell message.
 */
#include "sim3d/robots/SetJointReply.h"

#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/TextFormat.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace sim3d {

namespace {

long truncatedJointValue(double v)
{
    // NaN fails both comparisons below and would reach the integer conversion, which is undefined
    // for it.
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    // 3e9 becomes 2147483647, and -1.9 becomes -1.
    return long(std::trunc(v < lo ? lo : v > hi ? hi : v));
}

}  // namespace

std::string SetJointText(std::span<const double> values)
{
    std::array<long, 8> v{};
    for (std::size_t i = 0; i < v.size() && i < values.size(); ++i) v[i] = truncatedJointValue(values[i]);
    return format("SETJOINT 1 %ld %ld %ld %ld %ld %ld %ld %ld \r\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

bool SendSetJoint(SimContext& ctx, std::span<const double> values)
{
    return SendCellMessage(&ctx, SetJointText(values));
}

}  // namespace sim3d
