/*
 * Holds the starting rows of the device kinds and answers questions about a kind by its name. The
 * rows are compile-time constants, but the lookups read globals().deviceKinds, so they follow
 * whatever that table holds at the time. DeviceKindIndex turns a name into a row number; the part
 * tag and axis count lookups build on it and turn its -1 into their own result for an unknown
 * name, -1 for a tag and 0 for a count.
 */
#include "sim3d/engine/DeviceKindTable.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/SimContext.h"

#include <cstring>

namespace sim3d {

namespace {

// Arguments go by position, and the last five are all floats (seventh, outer and inner reach,
// lowest and highest base angle), so two swapped values would still compile.
constexpr DeviceKind row(const char* n, int kind, std::array<std::int32_t, 9> tags, std::array<std::int32_t, 6> axes,
                         float tool, float base, std::array<float, 6> links, float seventh, float outer, float inner,
                         float amin, float amax)
{
    DeviceKind k{};
    // The record was zeroed first, so a copied name of at most 31 characters is followed by a
    // zero; DeviceKindIndex needs that end mark when it compares names.
    for (int i = 0; n[i] && i < 31; ++i) k.name[i] = n[i];
    k.kindCode = kind;
    k.partTags = tags;
    k.axisCodes = axes;
    k.spare = {0, 0};
    k.toolOffset = tool;
    k.baseHeightOffset = base;
    k.links = links;
    k.seventh = seventh;
    k.outerReach = outer;
    k.innerReach = inner;
    k.baseAngleMin = amin;
    k.baseAngleMax = amax;
    return k;
}

using L = std::array<float, 6>;
// Shared by more than the mills: WY1, WY7 and both lathe rows use these links too, so a change
// here reaches all of them.
constexpr L kMillLinks{300000, 250000, 233500, 50000, -35300, 358500};
constexpr L kNoLinks{0, 0, 0, 0, 0, 0};
constexpr L kStationLinks{252500, 245000, 190000, 0, 0, 220000};
constexpr L kWy3Links{221000, 221000, 145000, 16000, 0, 349000};
constexpr L kBrcLinks{260000, 260000, 200000, 150000, 0, 300000};

// A row's position is the index DeviceKindIndex returns, so a row put in the middle shifts the
// index of those after it. Links are not on one scale: WYXY, WY_X and GENTRY hold fractions such
// as 0.16, while the robot rows with links hold values such as 300000. Code that reads links has
// to know which kind it is dealing with.
constexpr DeviceKindTable kInitial{{
    row("WY1", 9, {1, 3, 4, 5, 2, 0, 6, 7, 8}, {2, 3, 3, 3, 1, 0}, 0.025f, 0.091995f, kMillLinks, 1.96f, 0.5f, 0.15f, -150, 150),
    row("WY2", 9, {1, 3, 4, 5, 2, 0, 6, 7, 8}, {2, 3, 3, 3, 1, 0}, 0.025f, 0.091995f, {180000, 180000, 157000, 0, 0, 216400}, 1.96f, 0.5f, 0.13f, -150, 150),
    row("WY7", 9, {2, 1, 7, 8, 6, 0, 3, 5, 4}, {2, 3, 3, 3, 1, 0}, 0.025f, 0.091995f, kMillLinks, 1.96f, 0.62f, 0.2f, -150, 150),
    row("WY9", 9, {2, 1, 5, 4, 3, 0, 8, 6, 7}, {2, 3, 3, 3, 1, 0}, 0.025f, 0.096985f, {280000, 230000, 243500, 70000, -42000, 490000}, 1.777f, 0.65f, 0.2f, -140, 140),
    row("TQ2", 9, {7, 8, 6, 1, 5, 0, 4, 3, 2}, {2, 3, 3, 3, 1, 0}, 0.08f, 0, {270000, 230000, 194800, 100000, 0, 296000}, 2.689f, 0.7f, 0.2f, -150, 150),
    row("TQ3", 9, {6, 8, 4, 1, 7, 0, 2, 3, 12}, {2, 3, 3, 3, 1, 0}, 0.08f, 0.05f, {250000, 215000, 200000, 135000, 0, 360000}, 2.689f, 0.7f, 0.2f, -150, 150),
    row("WY3", 9, {8, 6, 5, 4, 7, 0, 3, 1, 2}, {2, 3, 3, 3, 1, 0}, 0.08f, 0.094986f, kWy3Links, 2.268f, 0.512f, 0.11f, -174, 132),
    row("WY4", 9, {8, 6, 5, 4, 7, 0, 3, 1, 2}, {2, 3, 3, 3, 1, 0}, 0.08f, 0.094986f, kWy3Links, 2.268f, 0.512f, 0.11f, -174, 132),
    row("WY5", 9, {8, 6, 5, 4, 7, 0, 3, 1, 2}, {2, 3, 3, 3, 1, 0}, 0.08f, 0.094986f, kWy3Links, 2.268f, 0.512f, 0.11f, -174, 132),
    row("WY5P", 9, {8, 6, 5, 4, 7, 0, 3, 1, 2}, {2, 3, 3, 3, 1, 0}, 0.08f, 0.094986f, kWy3Links, 2.268f, 0.512f, 0.11f, -174, 132),
    row("WY14", 14, {4, 8, 6, 5, 0, 0, 3, 1, 2}, {2, 2, 2, 2, 2, 0}, 0.08f, 0, {270000, 230000, 0, 0, 0, 420000}, 3.142f, 0.55f, 0.1f, -150, 150),
    row("SQRAS", 1, {1, 2, 3, 4, 5, 0, 6, 0, 0}, {2, 3, 3, 3, 1, 0}, 0.08f, 0, kNoLinks, 0, 0.5f, 0.15f, -150, 150),
    row("36ASRS", 30, {1, 2, 3, 4, 5, 0, 6, 0, 0}, {2, 2, 3, 3, 1, 0}, 0.08f, 0, kNoLinks, 0, 0.5f, 0.15f, -150, 150),
    row("72ASRS", 30, {1, 2, 3, 4, 5, 0, 6, 0, 0}, {2, 2, 3, 3, 1, 0}, 0.08f, 0, kNoLinks, 0, 0.5f, 0.15f, -150, 150),
    row("HYDRAST", 9, {100, 101, 102, 103, 104, 0, 105, 0, 0}, {2, 3, 3, 3, 2, 0}, 0.14f, 0, kStationLinks, 1.96f, 0.6f, 0.3f, -160, 160),
    row("PNEUST", 40, {1, 101, 102, 201, 202, 0, 103, 104, 105}, {2, 2, 1, 2, 2, 1}, 0.14f, 0, kStationLinks, 1.96f, 0.6f, 0.3f, -160, 160),
    row("PROCST", 41, {1, 101, 102, 103, 0, 0, 104, 105, 106}, {1, 3, 2, 0, 0, 0}, 0.1f, 0, kStationLinks, 1.96f, 0.6f, 0.3f, -160, 160),
    row("LSB", 2, {5, 2, 1, 0, 0, 0, 0, 0, 0}, {2, 3, 3, 3, 1, 0}, 0.08f, 0, kNoLinks, 0, 0.5f, 0.15f, -150, 150),
    row("WYXY", 2, {5, 2, 1, 3, 0, 0, 0, 0, 0}, {2, 3, 3, 3, 1, 0}, 0.08f, 0, {0.16f, 0.16f, 0, 0, 0, 0}, 0, 0.5f, 0.15f, -150, 150),
    row("WY_X", 2, {5, 2, 1, 3, 0, 0, 0, 0, 0}, {2, 3, 3, 3, 1, 0}, 0.08f, 0, {0.16f, 0.16f, 0, 0, 0, 0}, 0, 0.5f, 0.15f, -150, 150),
    row("GENTRY", 20, {5, 2, 1, 0, 0, 0, 3, 6, 4}, {2, 3, 3, 3, 1, 0}, -0.018f, 0, {0.125f, 0.2f, 0, 0, 0, 0}, 0, 0.5f, 0.15f, -150, 150),
    row("BRC", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 3, 3, 1, 3, 1}, 0.07f, 0, kBrcLinks, 1.96f, 0.677f, 0.3f, -170, 170),
    row("HP3", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 3, 3, 1, 3, 1}, 0.07f, 0, kBrcLinks, 1.96f, 0.677f, 0.3f, -170, 170),
    row("LR200iC", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 3, 3, 1, 3, 1}, 0.09f, 0, {400000, 410000, 180000, 75000, 0, 330000}, 1.96f, 0.704f, 0.3f, -180, 180),
    row("IRB140", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 3, 3, 1, 3, 1}, 0.09f, 0, {360000, 380000, 165000, 70000, 0, 352000}, 1.96f, 0.81f, 0.3f, -180, 180),
    row("MR5", 9, {1, 2, 3, 4, 5, 0, 7, 8, 9}, {2, 3, 3, 3, 1, 0}, 0.07f, 0, {260000, 270000, 190000, 100000, 0, 230000}, 1.96f, 0.677f, 0.3f, -170, 170),
    row("USERROB1", 101, {1, 2, 3, 4, 5, 0, 6, 7, 8}, {2, 3, 3, 3, 1, 0}, 0.08f, 0, kNoLinks, 0, 0.5f, 0.15f, -180, 180),
    row("USERROB2", 102, {1, 2, 3, 4, 5, 0, 6, 7, 8}, {2, 3, 3, 3, 1, 0}, 0, 0, kNoLinks, 0, 0, 0, -180, 180),
    row("USERROB3", 103, {1, 2, 3, 4, 5, 0, 6, 7, 8}, {2, 3, 3, 3, 1, 0}, 0, 0, kNoLinks, 0, 0, 0, -180, 180),
    row("USERROB4", 104, {1, 2, 3, 4, 5, 0, 6, 7, 8}, {2, 3, 3, 3, 1, 0}, 0, 0, kNoLinks, 0, 0, 0, -180, 180),
    row("USERROB5", 105, {1, 2, 3, 4, 5, 0, 6, 7, 8}, {2, 3, 3, 3, 1, 0}, 0, 0, kNoLinks, 0, 0, 0, -180, 180),
    row("KAVMILL", 52, {2, 14, 13, 7, 100, 0, 0, 0, 0}, {1, 3, 2, 2, 0, 0}, 0.025f, 0.091995f, kMillLinks, 1.96f, 0.5f, 0.15f, -150, 150),
    row("KAVLATHE", 51, {1, 3, 2, 4, 100, 0, 0, 0, 0}, {1, 2, 1, 0, 0, 0}, 0.025f, 0.091995f, kMillLinks, 1.96f, 0.5f, 0.15f, -150, 150),
    row("PELROUTER", 52, {10, 1, 2, 3, 100, 0, 0, 0, 0}, {3, 1, 2, 2, 0, 0}, 0.025f, 0.091995f, kMillLinks, 1.96f, 0.5f, 0.15f, -150, 150),
    row("ZORMILL", 52, {1, 2, 3, 4, 100, 0, 0, 0, 0}, {1, 3, 2, 2, 0, 0}, 0.025f, 0.091995f, kMillLinks, 1.96f, 0.5f, 0.15f, -150, 150),
    row("ZORLATHE", 51, {1, 2, 3, 4, 100, 0, 0, 0, 0}, {1, 2, 1, 0, 0, 0}, 0.025f, 0.091995f, kMillLinks, 1.96f, 0.5f, 0.15f, -150, 150),
    row("DOVEMILL", 53, {1, 2, 3, 4, 5, 100, 0, 0, 0}, {1, 3, 2, 1, 2, 0}, 0.025f, 0.091995f, kMillLinks, 1.96f, 0.5f, 0.15f, -150, 150),
    row("QUILLMILL", 53, {1, 2, 3, 4, 5, 100, 0, 0, 0}, {1, 3, 2, 1, 2, 0}, 0.025f, 0.091995f, kMillLinks, 1.96f, 0.5f, 0.15f, -150, 150),
}};

}  // namespace

// The reference stays valid for the whole run, and the rows behind it cannot be changed.
const DeviceKindTable& initialDeviceKinds() { return kInitial; }

// Matching is exact and case-sensitive, and the first matching row wins, so "WY5" does not find
// "WY5P" and a second row of the same name would not be reached.
int DeviceKindIndex(std::string_view name)
{
    // This stands before the LSB rule, so an overlong name that begins with LSB is refused as
    // well.
    if (name.size() > 63) return -1;
    // Any name beginning with LSB shares the one LSB row: "LSB20" is looked up as "LSB".
    if (name.substr(0, 3) == "LSB") name = "LSB";
    const DeviceKindTable& t = globals().deviceKinds;
    for (int i = 0; i < kDeviceKindRows; ++i)
        if (name == std::string_view(t[std::size_t(i)].name)) return i;
    return -1;
}

// Slots count from 1, and only the first six of the nine tags can be asked for. For "WY1" slot 5
// gives 2 and slot 6 gives the stored 0, so 0 is an entry of the row, while -1 means an unknown
// name or a slot out of range.
int DeviceKindPartTag(std::string_view name, int slot)
{
    int row = DeviceKindIndex(name);
    if (row < 0 || slot < 1 || slot > 6) return -1;
    return globals().deviceKinds[std::size_t(row)].partTags[std::size_t(slot - 1)];
}

// Works on the current context, as the caller passes only an id. No context, no record, an unknown
// type and a kind without an axis count all give 0, so the caller cannot tell them apart.
int GetRobotNumAxis(int intId)
{
    SimContext* ctx = currentSimContext();
    if (!ctx) return 0;
    const WyObjectData* r = recordOf(FindObjectByIntId(*ctx, intId));
    if (!r) return 0;
    // The object's type text serves as the kind name: "WY14" is row 10, whose kind code 14 gives 4
    // axes.
    const int row = DeviceKindIndex(r->typeText());
    return row < 0 ? 0 : AxisCountOfKind(globals().deviceKinds[std::size_t(row)].kindCode);
}

// The count depends on the kind code alone, not on the row's axisCodes: GENTRY has five nonzero
// codes, but its kind 20 gives 2. Kinds 51 to 53 and 101 to 105 from the starting rows fall to the
// default and give 0, and so does a new kind code until it gets a case here.
int AxisCountOfKind(int kindCode)
{
    switch (kindCode) {
    case 1:
    case 14:
    case 30:
        return 4;
    case 2:
    case 20:
        return 2;
    case 9:
        return 5;
    case 10:
        return 6;
    case 40:
    case 41:
        return 3;
    default:
        return 0;
    }
}

}  // namespace sim3d
