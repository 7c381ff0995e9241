/*
 * Creates and destroys the render windows with their simulation contexts, and passes host
 * messages, input and timer ticks on to the engine. An entry point first makes its window the
 * current one, because many engine calls name no window, and does nothing more if the window has
 * no context. CreateRenderWindow registers the window, attaches a context, marks it initialised,
 * loads the start file and only then starts the timer. The shared window count goes up and down
 * with the contexts and decides when the graphics library is opened and closed.
 */
#include "sim3d/engine/RenderWindow.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/HostIntake.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/LayoutFiles.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ResourceLocator.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/ViewNavigation.h"
#include "sim3d/engine/World.h"

#include <cerrno>
#include <chrono>

namespace sim3d {

// Null marks an unknown mode, and CreateRenderWindow relies on it to refuse such a mode before it
// makes anything.
const char* modeName(int mode)
{
    switch (mode) {
    case kModeCimSetup: return "CimSetup";
    case kModeCellSetup: return "CellSetup";
    case kModeCimSimulation: return "CIMSimulation";
    case kModeCellSimulation: return "CellSimulation";
    case kModeProcessControl: return "ProcessControl";
    default: return nullptr;
    }
}

RenderWindow::RenderWindow(WindowId id, std::string className, int mode)
    : id_(id), className_(std::move(className)), mode_(mode)
{
    plat::MessageChannel* channel = globals().channel;
    if (!channel) return;
    IWindowSystem* windows = globals().windows;
    // The receiver is pumped on the user-interface thread whenever another thread sends to it.
    auto receiverHolder = std::make_shared<plat::ReceiverHandle>(plat::kNoReceiver);
    // The wake-up callback needs the receiver's handle, which is known only once open has
    // returned. Both share a holder that is filled afterwards, and a job already posted keeps the
    // holder alive even if the window is gone by then.
    receiver_ = channel->open([this](plat::Message& m) { return onChannelMessage(m); },
                              [channel, windows, receiverHolder] {
                                  if (windows)
                                      windows->postToUiThread([channel, receiverHolder] { channel->pump(*receiverHolder); });
                              });
    *receiverHolder = receiver_;
}

RenderWindow::~RenderWindow()
{
    // The receiver is closed first, because its handler points to this window and must not be
    // called while the context is being taken down.
    if (receiver_ != plat::kNoReceiver && globals().channel) globals().channel->close(receiver_);
    detachSimContext();
}

// lParam carries the tag that copyData sorts by. Bytes and text are passed on as a view of the
// message's own data, so they are valid only during the call; a message with neither gives an
// empty view.
std::intptr_t RenderWindow::onChannelMessage(plat::Message& m)
{
    if (m.id != kWmCopyData) return 0;
    if (const auto* bytes = m.bytes()) return copyData(int(m.lParam), *bytes);
    if (const auto* text = m.text())
        return copyData(int(m.lParam), std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
    return copyData(int(m.lParam), {});
}

std::intptr_t RenderWindow::copyData(int tag, std::span<const std::uint8_t> bytes)
{
    makeCurrent(this);
    SimContext* ctx = context_.get();
    if (!ctx) return 0;
    // Serial data is taken in every mode, unlike commands, which depend on the mode below.
    if (tag == kCopyDataSerialBytes) {
        AssembleSerialLine(bytes);
        return 0;
    }
    if (tag != kCopyDataSimCommand) return 0;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    switch (globals().mode) {
    case kModeCimSimulation:
        // In this mode the command is only queued, and the timer runs the queue on a later tick.
        // The two modes below run it before they return.
        return QueueHostCommand(*ctx, text);
    case kModeCellSimulation:
    case kModeProcessControl:
        QueueHostCommand(*ctx, text);
        if (RunCommandQueue(*ctx) != 0) RedrawAllViews(*ctx);
        return 0;
    default:
        return 0;
    }
}

// Takes the same path as a command from the channel, so mode rules and results are the same.
std::intptr_t RenderWindow::hostCommand(std::string_view text)
{
    return copyData(kCopyDataSimCommand, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void RenderWindow::keyDown(int key)
{
    makeCurrent(this);
    if (!context_) return;
    if (key == kVkEscape) EscapeAll();
}

void RenderWindow::verticalScroll(int code, int position)
{
    makeCurrent(this);
    if (!context_) return;
    OnVScroll(kNoWindow, code, position);
}

void RenderWindow::mouse(std::uint32_t message, int keyFlags, int x, int y)
{
    makeCurrent(this);
    if (!context_ || message < kWmMouseFirst || message > kWmMouseLast) return;
    // The casts keep the sign of 16-bit coordinates: 65531 becomes -5, a point left of the window.
    HandleViewMouse(kNoWindow, message, keyFlags, std::int16_t(x), std::int16_t(y));
}

void RenderWindow::timer(int timerId)
{
    makeCurrent(this);
    EngineGlobals& g = globals();
    // Counted before the checks, so ticks that are skipped below still move the counter on.
    ++g.tickCounter;
    SimContext* ctx = context_.get();
    // A tick that arrives while an earlier one of this context is still at work is dropped.
    if (!ctx || ctx->reentrancy) return;
    ctx->reentrancy = 1;
    if (ctx->initialised && timerId == kSimTimerId && g.simulationActive) {
        int redraw = 0;
        if (g.mode == kModeCellSimulation) {
            redraw |= ctx->cell->runTimedActions(*ctx) != 0;
        } else if (g.mode == kModeCimSimulation) {
            // The steps are joined with |= so that all three run on each tick; a logical "or"
            // would skip the later ones once a redraw is due.
            redraw |= RunCommandQueue(*ctx) != 0;
            redraw |= ctx->cell->conveyorStep(*ctx) != 0;
            redraw |= ctx->cell->cimRobotStep(*ctx) != 0;
        }
        // Welding advances on every fifth tick and the demo script is read on the other four:
        // welding on tick 10, the script on 11 to 14.
        if (ctx->cell->weldingInProgress(*ctx) && g.tickCounter % 5 == 0) {
            ctx->cell->weldingStep(*ctx);
            redraw = 1;
        }
        if (g.demo.isOpen() && g.tickCounter % 5 != 0) ReadDemoScriptLine(*ctx);
        if (redraw) RedrawAllViews(*ctx);
    }
    // Must be reached on each path after the flag was set, or this window would ignore all later
    // ticks.
    ctx->reentrancy = 0;
}

bool RenderWindow::pollTimer()
{
    if (!timerRunning_ || !globals().clock) return false;
    const plat::TimePoint now = globals().clock->now();
    if (now < timerDeadline_) return false;
    // The next deadline counts from now, so ticks missed during a long pause are not made up. It
    // is set before the tick runs, so a poll from inside the tick finds nothing due.
    timerDeadline_ = now + std::chrono::milliseconds(kSimTickMs);
    timer(kSimTimerId);
    return true;
}

void RenderWindow::startTimer()
{
    timerRunning_ = true;
    timerDeadline_ = (globals().clock ? globals().clock->now() : plat::TimePoint{}) + std::chrono::milliseconds(kSimTickMs);
}

bool RenderWindow::attachSimContext()
{
    EngineGlobals& g = globals();
    // The library is opened only for the first context. The count goes up after success, so a
    // failed attempt leaves it unchanged.
    std::unique_ptr<SimContext> ctx = CreateSimContext(id_, g.renderWindowCount <= 0);
    if (!ctx) return false;
    ++g.renderWindowCount;
    context_ = std::move(ctx);
    return true;
}

void RenderWindow::detachSimContext()
{
    if (!context_) return;
    EngineGlobals& g = globals();
    if (g.currentWindow == this) makeCurrent(this);
    // A context that never finished its creation is destroyed as well, so it does not leak.
    context_->initialised = 0;
    // Kept only for the comparison below; the context is gone by then and must not be reached
    // through it.
    SimContext* raw = context_.get();
    DestroySimContext(std::move(context_));
    if (g.currentContext == raw) g.currentContext = nullptr;
    // The last context closes the library, and only after its scene has been destroyed.
    if (g.renderWindowCount == 1 && g.closeGraphics) g.closeGraphics();
    --g.renderWindowCount;
}

void makeCurrent(RenderWindow* window)
{
    globals().currentWindow = window;
}

RenderWindow* findRenderWindow(WindowId window)
{
    auto& all = globals().renderWindows;
    auto it = all.find(window);
    return it == all.end() ? nullptr : it->second.get();
}

RenderWindow* CreateRenderWindow(WindowId container, int mode, const std::string& fileName, int startOption)
{
    EngineGlobals& g = globals();
    // Stored before the checks, so the file name and option remain set even when no window is
    // made.
    g.startFileName = fileName;
    g.startOption = startOption;
    const char* name = modeName(mode);
    if (!name || !g.windows) return nullptr;
    g.mode = mode;
    // The counter makes each class name different, as in "CellSetup3", and moves on even if
    // creation fails.
    const std::string className = format("%s%d", name, int(g.windowClassCounter));
    ++g.windowClassCounter;

    WindowId id = g.windows->createChildWindow(container, className, name, g.windows->clientSize(container));
    if (id == kNoWindow) {
        ShowEngineBox(format("(2) Can't create render window ! (%d)", errno), kBoxIconError);
        return nullptr;
    }
    auto owned = std::make_unique<RenderWindow>(id, className, mode);
    RenderWindow* window = owned.get();
    g.renderWindows[id] = std::move(owned);
    makeCurrent(window);
    if (!window->attachSimContext()) {
        // The window stays, without a context: it ignores everything that reaches it.
        ShowEngineBox(format("(3) Can't create render window ! (%d)", errno), kBoxIconError);
        return nullptr;
    }
    SimContext& ctx = *window->context();
    // InitWorld has just cleared the container and the initialised flag, so both are set only
    // after the context is attached. Until the flag is set, timer ticks do no simulation work.
    ctx.container = container;
    ctx.windowMode = mode;
    ctx.initialised = 1;
    ReadLanguageSetting();
    if (!fileName.empty()) LoadByFileType(fileName);
    window->startTimer();
    // Only this mode starts running by itself; in the others the simulation flag is left as it is.
    if (mode == kModeCimSimulation) SetSimulationActive(kSimTimerId, true);
    return window;
}

void DestroyRenderWindow(WindowId window)
{
    EngineGlobals& g = globals();
    auto it = g.renderWindows.find(window);
    if (it == g.renderWindows.end()) return;
    // Taken out of the map before it is destroyed, so a lookup during the destruction does not
    // find a window that is half gone.
    std::unique_ptr<RenderWindow> w = std::move(it->second);
    g.renderWindows.erase(it);
    RenderWindow* raw = w.get();
    makeCurrent(raw);
    w.reset();
    if (g.currentWindow == raw) g.currentWindow = nullptr;
}

std::unique_ptr<SimContext> CreateSimContext(WindowId renderWindow, bool openLibrary)
{
    EngineGlobals& g = globals();
    bool opened = false;
    if (openLibrary) {
        // The devices are tried in this order and the first that opens is used. A message appears
        // for each one that fails.
        for (const char* device : {"MSWindows", "MSWindowsWinG", "NullDevice"}) {
            if (g.openGraphics && g.openGraphics(device)) {
                opened = true;
                break;
            }
            ShowEngineBox(std::string("Can't open 3D engine. DevName - ") + device, kBoxOk);
        }
        if (!opened) return nullptr;
        if (g.windows) g.windows->updateTopLevel(renderWindow);
    }
    // A failure below closes the library only when this call opened it: another window may be
    // drawing with it.
    auto fail = [&]() -> std::unique_ptr<SimContext> {
        if (opened && g.closeGraphics) g.closeGraphics();
        return nullptr;
    };
    auto ctx = std::make_unique<SimContext>();
    ctx->mainView.window = renderWindow;
    ctx->mainView.camera = CreateViewCamera(renderWindow);
    if (!ctx->mainView.camera) return fail();
    ctx->scene = CreateScene();
    if (!ctx->scene) {
        ShowEngineBox("Error creating the scene !", kBoxIconError);
        return fail();
    }
    if (!CreateLight(*ctx->scene)) {
        ShowEngineBox("Error creating the light source !", kBoxIconError);
        return fail();
    }
    initViewRecord(ctx->mainView);
    InitWorld(*ctx);
    // Set only when everything has succeeded, so a failure leaves the previous context current.
    g.currentContext = ctx.get();
    return ctx;
}

void InitWorld(SimContext& ctx)
{
    ctx.floorX = ctx.floorZ = 8.0f;
    ctx.extraViews.clear();
    ctx.container = kNoWindow;
    ctx.initialised = 0;
    ctx.ground = {};
    ctx.layoutPath.clear();
    ctx.logPath.clear();
    ctx.logFlag = 0;
    ctx.workMatrix = gfx::Matrix();
    ctx.objectRecordCounter = 0;
    ctx.initSendStatus = 0;
    ctx.gripperCamera = gfx::Camera::create(100, 100);
    // The gripper camera is optional: if it cannot be created, the context is still usable and no
    // error is raised.
    if (ctx.gripperCamera) {
        ctx.gripperCamera->setViewport(0, 0, 100, 100);
        ctx.gripperCamera->setViewWindow(0.01f, 0.01f);
        ctx.gripperCamera->setNearClip(0.051f);
    }
    ctx.gripperMatrix = gfx::Matrix();
    ctx.showRobotXyz = ctx.showRobotJoints = ctx.showRobotPath = 0;
    ctx.reentrancy = 0;
    ctx.sendOptions = {0, 0, -90, 0, 10, 100};
    ctx.redrawDivisor = 1;
    ctx.cell = globals().cellSimulationFactory ? globals().cellSimulationFactory() : nullptr;
    // The plain CellSimulation stands in when there is no factory or it gives nothing. The timer
    // and the overlays use ctx.cell without a test, so it must never stay null.
    if (!ctx.cell) ctx.cell = std::make_unique<CellSimulation>();
}

void DestroySimContext(std::unique_ptr<SimContext> ctx)
{
    if (!ctx) return;
    // The order matters: the objects are removed while the cell and the scene still exist, and the
    // context itself goes last.
    ResetWorld(*ctx, "", /*draw=*/false);
    DestroyAllObjects(*ctx);
    // The scenery, the envelope and the cable are scene clumps: they go with the scene.
    ctx->cell.reset();
    ctx->scene.reset();
    ctx.reset();
}

int SetSimulationActive(int timerId, bool active)
{
    if (timerId != kSimTimerId) return 0;
    // The flag is shared by all render windows, so it starts or stops the simulation in each of
    // them.
    globals().simulationActive = active;
    return 1;
}

}  // namespace sim3d
