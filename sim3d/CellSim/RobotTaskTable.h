#pragma once
// The robot task table of a render window: for every robot, CNC machine, linear axis and station of
// the loaded cell, its moving parts found once by tag, so that the animators and actions reach them
// without searching the model again. Parts are kept as the graphics layer's handles: a part the host
// destroys reads as null, never as a dead clump.
#include "gfx/Matrix.h"

#include <array>
#include <cstdint>

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;
struct WyObjectData;

inline constexpr int kRobotTaskEntries = 25;
inline constexpr int kRobotTaskMax = 24;

struct RobotTaskEntry {
    std::uint32_t object = 0;               // the object clump: the search key
    std::array<std::uint32_t, 6> joints{};  // joint parts 1 to 6 by the kind's slot tags; 0 none
    // Each joint part's placement when it became a joint part: a joint value turns the part about its own
    // origin within it, so a part that stands off its parent's origin keeps its place.
    std::array<gfx::Matrix, 6> rest{};
    std::uint32_t base = 0;                 // the part of tag slot 1
    std::int16_t kindRow = -1;              // row in the device-kind table
    std::int16_t jointCount = 0;            // driven joints; 0 for kinds that drive none
    std::int16_t slideAxis = 0;             // axis number of a robot's linear slide

    gfx::Clump* objectClump() const;
    // Joint part n (1 to 6), or null.
    gfx::Clump* joint(int n) const;
};

struct RobotTaskTable {
    int count = 0;
    std::array<RobotTaskEntry, kRobotTaskEntries> entries{};
};

// Joint count by kind code: 9 -> 5, 10 -> 6, 14 -> 4, 53 -> 4, 51 -> 2, 52 -> 3, any other 0.
int JointCountOfKind(int kindCode);

// Fills the entry at the table's count from the object's kind row and counts it: 1 while the table has
// room. The 25th registration shows "The robots task table is full..." and leaves the count at 24, so
// the next one overwrites that entry again. An object whose type is no device kind is not registered.
int RegisterRobotTask(RobotTaskTable& table, gfx::Clump& object, const WyObjectData& record);
// The first registered entry of the object, or null.
RobotTaskEntry* FindRobotTask(RobotTaskTable& table, const gfx::Clump* object);
RobotTaskEntry* FindRobotTask(SimContext& ctx, const gfx::Clump* object);

}  // namespace sim3d
