#pragma once
// The render window: the child window the engine creates inside the host's window for one of the five
// modes, the single entry of host commands, serial bytes, mouse and keyboard input and the 55 ms
// simulation tick. It owns its SimContext; every message first makes it the current render window.
//
// Messages reach it as calls (copyData, keyDown, verticalScroll, mouse, timer) on the user-interface
// thread, or through its receiver on the process's message channel (message kWmCopyData, lParam the
// tag, the bytes or text as payload), which is how the serial library's thread and other threads of
// the host reach it: such a sender waits until the window has handled the message.
#include "sim3d/engine/SimConstants.h"

#include "platform/Clock.h"
#include "platform/MessageChannel.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace sim3d {

struct SimContext;

class RenderWindow {
public:
    RenderWindow(WindowId id, std::string className, int mode);
    ~RenderWindow();
    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    WindowId id() const { return id_; }
    const std::string& className() const { return className_; }
    int mode() const { return mode_; }
    // Null when the context could not be made; the window then ignores every message.
    SimContext* context() const { return context_.get(); }
    plat::ReceiverHandle receiver() const { return receiver_; }

    // The window's messages.
    std::intptr_t copyData(int tag, std::span<const std::uint8_t> bytes);
    std::intptr_t hostCommand(std::string_view text);  // copy data with kCopyDataSimCommand
    void keyDown(int key);
    void verticalScroll(int code, int position);
    void mouse(std::uint32_t message, int keyFlags, int x, int y);
    void timer(int timerId);
    // Fires the timer when its 55 ms have passed on the engine's clock (missed periods coalesce into
    // one, as timer messages do). True when it fired.
    bool pollTimer();

    // Creation message: builds the context (AttachSimContext); destruction (DetachSimContext).
    bool attachSimContext();
    void detachSimContext();
    void startTimer();

private:
    std::intptr_t onChannelMessage(plat::Message& m);

    WindowId id_;
    std::string className_;
    int mode_;
    std::unique_ptr<SimContext> context_;
    plat::ReceiverHandle receiver_ = plat::kNoReceiver;
    bool timerRunning_ = false;
    plat::TimePoint timerDeadline_{};
};

// Creates the render window of a mode in the container: class name from the mode name and the
// window-class counter ("CellSimulation1"), context, language and resources, the file given (if any),
// the 55 ms timer; in mode 3 the simulation runs from the start. Null (after the message) on failure
// and for modes outside 1 to 5.
RenderWindow* CreateRenderWindow(WindowId container, int mode, const std::string& fileName, int startOption);
// The render window was destroyed with its host window.
void DestroyRenderWindow(WindowId window);
RenderWindow* findRenderWindow(WindowId window);
// Makes the window the current render window (and its context the engine's current one for the
// commands that use it).
void makeCurrent(RenderWindow* window);

// The context's life.
std::unique_ptr<SimContext> CreateSimContext(WindowId renderWindow, bool openLibrary);
void DestroySimContext(std::unique_ptr<SimContext> ctx);
void InitWorld(SimContext& ctx);

// Only timer id 3 is accepted: sets the simulation active flag. 1 when accepted.
int SetSimulationActive(int timerId, bool active);

// The mode names: "CimSetup", "CellSetup", "CIMSimulation", "CellSimulation", "ProcessControl".
const char* modeName(int mode);

}  // namespace sim3d
