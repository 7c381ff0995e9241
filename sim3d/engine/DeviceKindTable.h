#pragma once
// The kinds of robots, stations, linear axes and machine models: their part tags by slot, axis
// codes, link lengths, reach and base-angle limits. One table per process, writable: the robot,
// slide-base and gripper set-up overwrite some values of a row when they build a model, and every
// later reader sees them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sim3d {

struct DeviceKind {
    char name[32];
    std::int32_t kindCode;               // 1 SQRAS, 2 linear axes, 9 five-joint arm, 10 six-joint arm,
                                         // 14 horizontal two-link arm, 20 gantry, 30 storage system,
                                         // 40 pneumatic station, 41 process station, 51 lathe,
                                         // 52 three-axis mill or router, 53 mill with tool changer,
                                         // 101-105 user robots
    std::array<std::int32_t, 9> partTags;  // slots 1 to 9, 0 none
    std::array<std::int32_t, 6> axisCodes; // joints 1 to 6: 1 x, 2 y, 3 z, 0 none
    std::array<std::int32_t, 2> spare;
    float toolOffset;                    // metres
    float baseHeightOffset;              // metres
    std::array<float, 6> links;          // arms: link lengths in micrometres; kinds 2, 20: travel limits (m)
    float seventh;
    float outerReach, innerReach;        // metres
    float baseAngleMin, baseAngleMax;    // degrees
};

// The byte offsets the set-up code names: the fourth axis code at 84, the tool offset at 104, the
// base height offset at 108.
static_assert(sizeof(DeviceKind) == 156);
static_assert(offsetof(DeviceKind, axisCodes) + 3 * 4 == 84);
static_assert(offsetof(DeviceKind, toolOffset) == 104);
static_assert(offsetof(DeviceKind, baseHeightOffset) == 108);

inline constexpr int kDeviceKindRows = 38;
using DeviceKindTable = std::array<DeviceKind, kDeviceKindRows>;

// The table as it stands at start.
const DeviceKindTable& initialDeviceKinds();

// The row of a kind name (exact, case-sensitive); names beginning with "LSB" share row 17; -1 for none.
int DeviceKindIndex(std::string_view name);
// The part tag of slot 1 to 6 of a kind; -1 for an unknown name or another slot.
int DeviceKindPartTag(std::string_view name, int slot);
// The axis count of an object's kind, by internal identifier in the current render window; 0 without a
// window, object, record or row.
int GetRobotNumAxis(int intId);
// Axis count of a kind code: 1, 14, 30 -> 4; 2, 20 -> 2; 9 -> 5; 10 -> 6; 40, 41 -> 3; else 0.
int AxisCountOfKind(int kindCode);

}  // namespace sim3d
