/*
 * Creates the process-wide record on first use, gives it default services and fresh tables, and
 * can return most of it to its starting values. The other functions answer small questions for
 * callers: the clock in milliseconds, the current window's context and the folder of the running
 * program.
 */
#include "sim3d/engine/EngineGlobals.h"

#include "sim3d/engine/CellSimulation.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimContext.h"

#include "gfx/Engine.h"

#include "platform/Clock.h"
#include "platform/MessageChannel.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace sim3d {

EngineGlobals::EngineGlobals()
    : clock(&plat::SystemClock::instance()),
      channel(&plat::MessageChannel::global()),
      openGraphics([](const std::string& device) { return gfx::Engine::open(device); }),
      closeGraphics([] { gfx::Engine::close(); }),
      objectTypes(makeObjectTypeTable()),
      deviceKinds(initialDeviceKinds())
{
    // An empty variable counts as unset. It is read here only, so resetGlobals leaves the folder
    // as it is.
    const char* system = std::getenv("WKAV_SYSTEM_DIR");
    systemFolder = system && *system ? system : "/etc/korvanta";
}

EngineGlobals::~EngineGlobals()
{
    // Windows go first: their contexts still use the tables and services.
    renderWindows.clear();
}

EngineGlobals& globals()
{
    // Built on the first call. The constructor must not call globals() itself, since re-entering
    // the initialisation of a local static is undefined.
    static EngineGlobals g;
    return g;
}

void resetGlobals()
{
    EngineGlobals& g = globals();
    g.renderWindows.clear();
    // A bare pointer to a window the map owned, so it has to be nulled once the map is emptied.
    g.currentWindow = nullptr;
    g.currentContext = nullptr;
    g.openGraphics = [](const std::string& device) { return gfx::Engine::open(device); };
    g.closeGraphics = [] { gfx::Engine::close(); };
    g.mode = 0;
    g.simulationActive = false;
    g.tickCounter = 0;
    g.renderWindowCount = 0;
    g.windowClassCounter = 1;
    g.programFolder.clear();
    g.resourceFolder.clear();
    g.languageFile.clear();
    g.startFileName.clear();
    g.startOption = 0;
    g.renderSwitch = 1;
    g.serialLine.clear();
    g.serialPauseDeadline = 0;
    g.demo.close();
    g.demo.pauseDeadline = 0;
    g.demo.loadingFromScript = false;
    g.demoIdCounter = 200;
    g.dragCounter = 0;
    g.objectTypes = makeObjectTypeTable();
    g.deviceKinds = initialDeviceKinds();
    g.kinematics = KinematicsRecord();
}

std::int64_t tickCountMs()
{
    plat::Clock* c = globals().clock;
    if (!c) return 0;
    return std::chrono::duration_cast<std::chrono::milliseconds>(c->now().time_since_epoch()).count();
}

SimContext* currentSimContext()
{
    RenderWindow* w = globals().currentWindow;
    return w ? w->context() : nullptr;
}

std::string executableFolder()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    std::string folder = exe.parent_path().string();
    // The root folder already ends in '/', other parents do not: "/opt/sim/app" gives "/opt/sim/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace sim3d
