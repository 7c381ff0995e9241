#pragma once
// What the engine keeps once per process, shared by every render window: the current render window
// and the mode, the simulation switch and tick counter, the folders of the program, the resources and
// the language file, the render switch, the serial line and demo script intake, the object-type and
// device-kind tables, and the services the engine runs on (windowing layer, host, serial library,
// clock, message channel, the cell simulation's factory and command table).
//
// Everything here is used on the user-interface thread only.
#include "sim3d/engine/CellCommandTable.h"
#include "sim3d/engine/DemoScript.h"
#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/Kinematics.h"
#include "sim3d/engine/ObjectTypeTable.h"
#include "sim3d/engine/SimConstants.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace plat {
class Clock;
class MessageChannel;
}  // namespace plat

namespace sim3d {

class CellSimulation;
class ISerialLibrary;
class ISimHost;
class IWindowSystem;
class RenderWindow;
struct SimContext;

struct EngineGlobals {
    EngineGlobals();
    ~EngineGlobals();

    // Services. The windowing layer and the host must be set before a render window is made.
    IWindowSystem* windows = nullptr;
    ISimHost* host = nullptr;
    ISerialLibrary* serial = nullptr;
    plat::Clock* clock = nullptr;             // the system clock unless replaced
    plat::MessageChannel* channel = nullptr;  // the process's channel unless replaced
    std::function<std::unique_ptr<CellSimulation>()> cellSimulationFactory;
    CellCommandTable cellCommands;
    // Opening and closing the graphics engine by device name (the graphics layer's unless replaced).
    std::function<bool(const std::string&)> openGraphics;
    std::function<void()> closeGraphics;
    std::string systemFolder;  // stands in for the system folder ("KORVANTA/RESOURCE" below it)

    // Render windows by their window id, and the current one.
    std::map<WindowId, std::unique_ptr<RenderWindow>> renderWindows;
    RenderWindow* currentWindow = nullptr;
    SimContext* currentContext = nullptr;  // the context made last; owner of the engine's boxes

    int mode = 0;
    bool simulationActive = false;
    std::uint16_t tickCounter = 0;
    int renderWindowCount = 0;
    std::uint16_t windowClassCounter = 1;
    std::string programFolder;   // with a trailing '/'
    std::string resourceFolder;  // empty until found
    std::string languageFile;    // empty when there is none
    std::string startFileName;
    int startOption = 0;
    int renderSwitch = 1;

    // Serial intake: the line assembled so far and the pause deadline (milliseconds).
    std::string serialLine;
    std::int64_t serialPauseDeadline = 0;
    DemoScript demo;
    int demoIdCounter = 200;
    std::uint32_t dragCounter = 0;

    ObjectTypeTable objectTypes;
    DeviceKindTable deviceKinds;
    KinematicsRecord kinematics;
};

EngineGlobals& globals();
// Starts the process-wide state again (tests); the services are kept, the graphics engine's opening
// and closing are the graphics layer's again.
void resetGlobals();

// Milliseconds of the engine's clock (the system's tick count).
std::int64_t tickCountMs();
// The context of the current render window, or null.
SimContext* currentSimContext();
// The program folder: the folder of the process's executable, with a trailing '/'.
std::string executableFolder();

}  // namespace sim3d
