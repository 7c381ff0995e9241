#pragma once
// The CNC machine models of the cell and how "CNCSETPOS" moves them: the model keys, what differs
// between the models (way covers, first value negated, spindle step, default tool radius, parts
// hidden from the cut's probes), and the animator that moves the axis parts, the rotary table and
// the spindle before the milling cut.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;
struct RobotTaskEntry;

// In the order the animator compares the type names.
enum class CncModel : int { Kavmill, Kavlathe, Pelrouter, Zormill, Zorlathe, Dovemill, Quillmill };

struct WayCovers {
    float a, b, c, d;  // cover lengths in millimetres at zero travel
};

struct CncModelInfo {
    const char* key;
    bool lathe;
    bool negatesFirstValue;      // the mills: value 0 is negated before it moves anything
    float spindleStep;           // degrees the spindle turns per command while it runs
    float defaultToolRadius;     // mills and router: the cut's radius without a tool model
    bool hidesAxisPart3;         // the router's head is hidden from the cut's probes too
    std::optional<WayCovers> covers;
};

// The model of a type name (exact); none for any other type.
std::optional<CncModel> CncModelOfType(std::string_view typeName);
const CncModelInfo& cncModelInfo(CncModel model);

using AxisValues = std::array<std::int32_t, 16>;

// Moves the machine of the entry for a "CNCSETPOS" of the axes set: 0 when the machine has no record
// or is none of the mills and the router (the lathes are animated with their turning cut).
int AnimateCncModel(SimContext& ctx, RobotTaskEntry& entry, int set, AxisValues values);

// The spindle of a mill or router (tag 100; the kind-53 mills keep it as joint part 5, the others
// as joint part 4), looked up by tag when the entry lacks it and kept there.
gfx::Clump* SpindlePart(RobotTaskEntry& entry);
// The rotary table of a kind-53 mill (joint part 4), looked up by tag 5 when the entry lacks it and kept there.
gfx::Clump* RotaryTablePart(RobotTaskEntry& entry);

}  // namespace sim3d
