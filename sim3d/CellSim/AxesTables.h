#pragma once
// The axes sets of a simulated cell: the object the layout binds to each set (1 to 25; slot 0 is never
// filled) and the values of the set's last accepted motion, which the impact replies echo.
#include <array>
#include <cstddef>
#include <cstdint>

namespace sim3d {

inline constexpr int kAxesSets = 26;
inline constexpr int kJointValueWords = 13;
inline constexpr int kReplyValueWords = 12;  // the words an impact reply carries
// The longest object name a layout's "Axes%d"/"Robot" gives.
inline constexpr std::size_t kMaxAxesRobotName = 63;

using JointValueRow = std::array<std::int32_t, kJointValueWords>;

struct AxesTables {
    std::array<std::uint32_t, kAxesSets> objects{};  // clump handles, 0 none
    std::array<JointValueRow, kAxesSets> jointValues{};
    // A machine's row holds a position its host asked for once the cell has accepted one since the layout was
    // loaded; until then it is the cleared row, which is no place the machine ever stood.
    std::array<bool, kAxesSets> accepted{};
};

// Sets 1 to 25: the numbers host commands may name.
constexpr bool isAxesSet(int set) { return set >= 1 && set < kAxesSets; }

}  // namespace sim3d
