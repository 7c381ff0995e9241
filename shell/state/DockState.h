#pragma once
// The docking state of the main window's bars as text in the program INI, and the "FloatWindow" entry
// of each docking window.
//
// Docking state, under a prefix ("TBMain"): "<prefix>-Summary" holds "Bars", the number of bar
// sections, and "ScreenCX"/"ScreenCY"; each section "<prefix>-Bar<n>" describes either a dock bar (one
// edge of the frame: "BarID" 59419 top, 59420 left, 59421 right, 59422 bottom, then "Bars" and the
// entries "Bar#<i>" in order, 0 ending a row, a bar id plus 0x10000 holding the place of a bar that
// floats) or a control bar ("BarID", "Visible", "XPos", "YPos", "Width", "Height").
//
// "FloatWindow" entry: eleven integers "%d,...": the child window's rectangle (left, top, right,
// bottom), the dock bar the bar sits in (0 none), the floating rectangle, docked, visible.
//
//   DockState state = ReadDockState(profile, "TBMain");   // whatever the file holds, never more than it can
//   CleanDockState(state);
//   WriteDockState(batch, profile, "TBMain", state);

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Profile;
class ProfileBatch;
}  // namespace plat

inline constexpr int kDockBarTop = 59419;
inline constexpr int kDockBarLeft = 59420;
inline constexpr int kDockBarRight = 59421;
inline constexpr int kDockBarBottom = 59422;
inline constexpr std::uint32_t kPlaceholderBit = 0x10000;
bool IsDockBarId(int id);

struct ControlBarState {
    int id = 0;
    bool visible = true;
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ControlBarState&) const = default;
};

struct DockBarState {
    int id = 0;
    std::vector<std::uint32_t> entries;  // bar ids, 0 ending a row, id | kPlaceholderBit for a floating bar
    bool operator==(const DockBarState&) const = default;
};

struct DockState {
    int screenWidth = 0, screenHeight = 0;
    std::vector<ControlBarState> bars;
    std::vector<DockBarState> dockBars;

    const ControlBarState* Bar(int id) const;
    const DockBarState* DockBar(int id) const;
    bool Empty() const { return bars.empty() && dockBars.empty(); }
    bool operator==(const DockState&) const = default;
};

// What a file can make the reader keep at most.
inline constexpr int kMaxDockSections = 64;
inline constexpr int kMaxDockEntries = 256;

// Reads the state: sections that are missing or give no usable "BarID" are skipped, counts are held to
// the limits above, and an empty state comes back when "<prefix>-Summary"/"Bars" is 0 or missing.
DockState ReadDockState(const plat::Profile& file, std::string_view prefix);
// Cleans the state before it is written: a bar's place holders stay only in its own last dock bar
// (where it sits, or else the last dock bar that holds one), a bar listed twice in one dock bar keeps
// its first entry (the second becomes 0), and every list ends with exactly one 0 (an empty one stays
// empty).
void CleanDockState(DockState& state);
// Writes the state under the prefix into the batch, deleting the bar sections of the file beyond it.
void WriteDockState(plat::ProfileBatch& batch, const plat::Profile& file, std::string_view prefix,
                    const DockState& state);
// Cuts every dock bar's list of the file at its first entry that repeats an id seen before in it (the
// row ends aside). True when anything was cut (and written).
bool CheckDockState(plat::Profile& file, std::string_view prefix);

struct FloatWindowEntry {
    std::array<int, 4> child{};     // left, top, right, bottom
    int dockBar = 0;
    std::array<int, 4> floating{};  // left, top, right, bottom
    bool docked = true;
    bool visible = true;

    std::string Format() const;
    // Eleven integers separated by commas (anything after the eleventh ignored); nothing otherwise.
    static std::optional<FloatWindowEntry> Parse(std::string_view text);
    bool operator==(const FloatWindowEntry&) const = default;
};
