#pragma once
// What a CIM cell keeps per render window: the conveyor table with its palette paths and palettes,
// the CIM robot table with each robot's queue of timed movement nodes, the layout's CIM settings and
// the palette timing; and what the cell shares across windows (speed factor, machine door flags,
// conveyor direction flag, stirrer phase of the process displays).
#include "gfx/Clump.h"
#include "gfx/Vec3.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace sim3d {

struct SimContext;

// One piece of a conveyor's track: kinds 4 and 5 straight (length in metres), 0 to 3 quarter turns.
struct ConveyorSegment {
    std::int32_t kind = 0;
    float length = 0;
};

// A point of the palette path, in the conveyor's frame (24 bytes, as the host describes it).
struct PathPoint {
    float x = 0, z = 0;
    std::int32_t station = 0;  // nonzero: a station
    float y = 0;               // 0.06 once prepared
    std::int32_t occupant = -1;  // palette number on the point, -1 free (palette 0 is an occupant too)
    std::int16_t stopped = 0;    // 1 while a palette is held here
    std::int16_t spare = 0;
};
static_assert(sizeof(PathPoint) == 24);

// The description of a conveyor (the host's record, and each table slot's copy).
struct ConveyorRecord {
    std::string name;
    std::string typeName = "CNV";
    std::int32_t intId = 0, extId = 0;
    std::int32_t noLegs = 0;
    std::int32_t direction = 0;  // starting direction, quarter turns 0 to 3
    float width = 0.2f, radius = 0.3f;
    std::vector<ConveyorSegment> segments;
    std::vector<PathPoint> points;
};

inline constexpr int kConveyorSlots = 10;
inline constexpr int kPalettesPerConveyor = 32;
inline constexpr int kPaletteTagBase = 10000;

struct ConveyorSlot {
    bool used = false;              // a track stands in the slot
    std::uint32_t track = 0;        // track clump handle
    ConveyorRecord record;
    std::array<std::uint32_t, kPalettesPerConveyor> palettes{};  // palette clump handles, 0 none
};

struct ConveyorTable {
    std::array<ConveyorSlot, kConveyorSlots> slots;
    int lastUsed = -1;              // index of the last slot taken, -1 none (holes are not reused)
};

// Node types of a robot's movement list.
enum : int {
    kNodeJoint = 0, kNodeGrab = 1, kNodeRelease = 2, kNodeWeldJoint = 3, kNodeTakeTool = 4,
    kNodePutTool = 5, kNodeSwitchOn = 6, kNodeSwitchOff = 7, kNodeHose = 8,
};

struct MovementNode {
    int type = kNodeJoint;
    std::array<float, 5> inc{};  // joint increments
    float extra = 0;             // base slide, arm choice, or gripper amount
    float angle = 0;             // approach or device angle, degrees
    gfx::Vec3 offset;
    std::uint32_t object = 0;    // the object concerned
    std::uint32_t holder = 0;    // receives or gives the object
    std::int64_t due = 0;        // milliseconds of the engine's clock
    std::uint32_t second = 0;    // the welded object of a type-3 node
};

struct CimRobotEntry {
    std::uint32_t robot = 0;                 // the robot object clump
    std::array<std::uint32_t, 5> joints{};   // joint parts 1 to 5 (5 holds gripped objects)
    std::uint32_t base = 0;                  // base part
    float approach = 90;                     // approach angle, degrees
    int gripperFree = 1;                     // 1 open, 0 holds a part or template
    std::array<float, 5> j{};                // joint values after every queued node has run
    float slide = 0;                         // base slide offset
    gfx::Vec3 basePos;                       // base part's world origin, y lowered by the row's offset
    int row = -1;                            // device-kind row
    int stepTime = 2000, baseStepTime = 2000;
    std::deque<MovementNode> nodes;          // executed in order from the front
    int welding = 0;
};

inline constexpr int kMaxCimRobots = 24;

struct AbovePoint {
    std::string name;
    gfx::Vec3 offset;
};

struct CimSettings {
    float renderSteps = 2, gripperSteps = 2;
    float deltaAbove = 0.08f;
    std::vector<AbovePoint> abovePoints;
    float approachGeneral = 90;
    std::vector<std::string> approachNames;
};

struct CimState {
    ConveyorTable conveyors;
    gfx::ClumpPtr pendingTrack;  // built by CreateConveyorOnNextClick, waiting for a click on a table
    std::vector<CimRobotEntry> robots;
    CimSettings settings;
    int paletteInterval = 0, paletteBaseInterval = 0;  // milliseconds
    std::int64_t lastConveyorStep = 0;
    int weldVisits = 0;
};

// Shared by every render window of the process.
struct CimShared {
    int speedFactor = 0;
    std::array<int, 4> doors{};  // KAVMILL, DOVEMILL, ZORMILL, PELROUTER: 1 closed (working)
    int conveyorDirection = 0;
    int stirrerPhase = 0;
    bool templateShapeRead = false;
};
CimShared& cimShared();

// The window's CIM state; null when the window runs without the CIM cell.
CimState* CimStateOf(SimContext& ctx);

}  // namespace sim3d
