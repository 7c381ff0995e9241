#pragma once
// The lathe tool library: the lathe programs' tools (names, descriptions, offsets, turret stations, outlines)
// kept in the program INI, with the operations the lathe programs call on it through CTToolLibrary and CTTool.
// Every operation answers with a result code as the library's clients expect: kToolOk, or a failure the client
// wrappers turn into a ToolLibraryError.
//
// Storage, in the INI file given to Load and Save:
//   [LatheTools]      Count=21                                     tools 0 .. Count - 1 (at most 100)
//   [LatheTool01]     Name=Turning  Desc=Right-hand turning tool   Station=1 (turret station 1..8, 0 none)
//                     OffsetZ=0.125 OffsetX=-0.25 (inches)          RadiusComp=1 (the nose radius is compensated)
//                     Shape=1 (the model of the 3D cell)            Outline=0,0 0.1,0.05 ... (inches, the tip at 0,0)
// A tool is defined when its section names it. Tool 0 is the reference tool: always defined, no offsets.
// Without a [LatheTools] section the library is the starting one: 21 tools, the reference tool alone defined.
//
// Threads: the run thread reads while the user-interface thread edits between runs; one lock guards the tools.

#include "lathe/SettingLookup.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class ToolCanvas;

// Results (the values the library's clients compare with).
inline constexpr std::int32_t kToolOk = 0;
inline constexpr std::int32_t kToolFail = static_cast<std::int32_t>(0x80004005);
inline constexpr std::int32_t kToolInvalidArg = static_cast<std::int32_t>(0x80070057);
inline constexpr std::int32_t kToolPointer = static_cast<std::int32_t>(0x80004003);
inline constexpr std::int32_t kToolNoInterface = static_cast<std::int32_t>(0x80004002);

inline constexpr int kLatheToolsStarting = 21;
inline constexpr int kLatheToolsMost = 100;
inline constexpr int kTurretStations = 8;
// The editor's answer when the operator cancelled it: anything below this.
inline constexpr int kToolEditorCancelled = -998;

struct ToolPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ToolPoint&) const = default;
};

// The bounds of a tool's outline (inches).
struct ToolExtents {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

struct LatheToolRecord {
    bool defined = false;
    std::string name;
    std::string description;
    double offset0 = 0;            // axis 0 (Z)
    double offset1 = 0;            // axis 1 (X)
    int station = 0;               // 1..8, 0 none
    bool radiusCompensated = false;
    int shapeIndex = 0;
    std::vector<ToolPoint> outline;
    bool operator==(const LatheToolRecord&) const = default;
};

class ToolLibraryServer {
public:
    // The editor: (mode, owner window, position of axis 0, position of axis 1, inch) -> a result, below -998
    // when cancelled. It edits the library through Tool()/SetTool().
    using Editor = std::function<int(int mode, void* owner, double position0, double position1, bool inch)>;

    ToolLibraryServer();

    int Count() const;
    std::int32_t Load(const std::filesystem::path& file);
    // The same from settings read through a lookup (an INI under a layer of defaults).
    std::int32_t Load(const SettingLookup& read);
    std::int32_t Save(const std::filesystem::path& file);
    bool IsModified() const;
    std::int32_t SetProfileFile(const std::filesystem::path& file);
    std::filesystem::path ProfileFile() const;

    // A copy of tool n; kToolInvalidArg outside 0 .. Count - 1.
    std::int32_t Tool(int n, LatheToolRecord& out) const;
    // Replaces tool n (the library is then modified); the reference tool keeps its place and offsets.
    std::int32_t SetTool(int n, const LatheToolRecord& tool);
    std::int32_t SetCount(int count);   // 1 .. 100

    void SetUnits(bool inch);
    bool Inch() const;
    void SetEditor(Editor editor);
    // Runs the editor; kToolFail (and no result) without one.
    std::int32_t Edit(int mode, void* owner, double position0, double position1, std::int16_t& result);

    // The text the tool list and the tool's description show, in the units asked (0 inch, 1 mm).
    static std::string DescriptionText(const LatheToolRecord& tool, int units);
    // The outline's bounds; false for a tool without an outline.
    static bool Extents(const LatheToolRecord& tool, ToolExtents& out);
    // The outline drawn closed on the canvas at scale pixels to the inch, centred in the rectangle (pixels, y
    // down; the tool's X upwards on the page), with a small cross on the tip the offsets are measured to.
    // A tool without an outline draws nothing.
    static void Draw(const LatheToolRecord& tool, ToolCanvas& canvas, int left, int top, int right, int bottom,
                     double scale);
    static std::string OutlineText(const std::vector<ToolPoint>& outline);
    // Pairs "x,y" separated by blanks; a pair that does not read ends the outline.
    static std::vector<ToolPoint> ParseOutline(const std::string& text);

private:
    void StartingLibrary();

    mutable std::mutex lock_;
    std::vector<LatheToolRecord> tools_;
    std::filesystem::path profile_;
    bool modified_ = false;
    bool inch_ = true;
    Editor editor_;
};
