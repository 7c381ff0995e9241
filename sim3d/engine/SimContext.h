#pragma once
// The engine's state of one render window: its views, scene and light, the host window that gets its
// replies, the layout and log files, the floor and environment, the pending object record, the host
// command queue, the send status of replies and the state the cell simulation keeps per window.
#include "sim3d/engine/CellSimulation.h"
#include "sim3d/engine/ViewRecord.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Matrix.h"
#include "gfx/Scene.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace sim3d {

// One surface of the room: shown, taken from a picture or a colour, the colour (Windows colour
// value) and the texture's file name inside its "Textures" folder.
struct EnvironmentSurface {
    int show = 1;
    int isPicture = 1;
    std::int32_t color = 12632256;
    std::string texture;
};

struct Environment {
    EnvironmentSurface backdrop, floor, wall, land;
};

// The scenery clumps, in this order in SimContext::ground.
enum : int { kGroundFloor = 0, kGroundLand = 1, kGroundWalls = 2, kGroundGlass = 3, kGroundMarker = 4 };

struct SimContext {
    SimContext();
    ~SimContext();
    SimContext(const SimContext&) = delete;
    SimContext& operator=(const SimContext&) = delete;

    ViewRecord mainView;                 // draws into the render window
    std::vector<ViewRecord> extraViews;  // one per host window given to SetHwndList
    WindowId container = kNoWindow;      // host window: receives replies and notifications
    int initialised = 0;
    int windowMode = 0;                  // the mode the window was created in
    long objectRecordCounter = 0;        // "OB%ld" numbering of a save
    std::string layoutPath;
    std::string logPath;
    float floorX = 8.0f, floorZ = 8.0f;
    std::array<std::uint32_t, 5> ground{};  // handles of the scenery clumps
    std::uint32_t originMarker = 0;         // clump whose vertices 1-4 are the marker's axis ends
    std::uint32_t envelopeClump = 0;
    int envelopeObject = 0;                 // internal identifier of the object whose envelope shows
    WyObjectData pending = WyObjectData::zeroed();
    std::string pendingDemoName;            // base name of the demo part ("CREATEDEMOPART")
    std::uint32_t currentRobot = 0;         // first robot or station built in the window
    int showRobotXyz = 0, showRobotJoints = 0, showRobotPath = 0;
    std::deque<std::string> commandQueue;   // host commands not yet executed
    int logFlag = 0;
    gfx::Matrix workMatrix;                 // placement matrix of builders and camera moves
    std::unique_ptr<gfx::Scene> scene;
    std::array<int, 6> sendOptions{0, 0, -90, 0, 10, 100};
    Environment environment;
    int reentrancy = 0;                     // set while a tick runs
    int initSendStatus = 0;                 // 0 none, 1 every reply, 2 GETJOINT/STOP/REINIT only
    std::unique_ptr<gfx::Camera> gripperCamera;
    gfx::Matrix gripperMatrix;
    int redrawDivisor = 1;                  // camera drags redraw on every n-th movement

    // Welding objects that the object operations keep fitted (the cell simulation drives them).
    std::uint32_t weldMachineSocket = 0, gunStandSocket = 0, weldCable = 0;
    float weldCableLength = 0;
    std::uint32_t weldWire = 0, weldWireEnd1 = 0, weldWireEnd2 = 0;
    float weldWireRestLength = 1;

    // What the cell simulation keeps for this window.
    std::unique_ptr<CellSimulation> cell;

    // The view drawing into the window (the main view for kNoWindow or the container).
    ViewRecord* viewFor(WindowId window);
    // Every view: the main view first.
    template <class F>
    void forEachView(F f)
    {
        f(mainView);
        for (ViewRecord& v : extraViews) f(v);
    }
};

}  // namespace sim3d
