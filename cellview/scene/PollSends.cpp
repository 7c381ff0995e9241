#include "cellview/scene/PollSends.h"

#include "cellview/scene/HostCommands.h"

#include "core/context/MachineContext.h"
#include "core/context/PositionServer.h"

#include <mutex>
#include <string>

namespace {

struct Sent {
    std::mutex lock;  // one poll at a time; a reset comes from the user-interface thread
    std::string position;
    BitSet256 outputs, inputs;
    bool setsSent = false;
};
Sent g_sent;
std::atomic<bool> g_resendPosition{false};

}  // namespace

void ResetPollSends()
{
    std::lock_guard<std::mutex> guard(g_sent.lock);
    g_sent.position.clear();
    g_sent.setsSent = false;
}

void ResendPollPosition() { g_resendPosition.store(true); }

void Send3DPollUpdates(MachineContext* context, const std::atomic<bool>& stopping)
{
    if (!context || !RenderTargetWindow()) return;
    std::unique_lock<std::mutex> guard(g_sent.lock);
    // Everything is read from the context first (the sets before the positions they belong to); the sends
    // come after.
    BitSet256 out, in;
    {
        std::lock_guard<std::mutex> io(context->ioLock);
        out = context->outputs.state;
        in = context->inputs.state;
    }
    std::string outputs, inputs, position;
    if (!g_sent.setsSent || !(out == g_sent.outputs)) outputs = Format3DCommand("OUTPUT_DIGITAL", out);
    if (!g_sent.setsSent || !(in == g_sent.inputs)) inputs = Format3DCommand("INPUT_DIGITAL", in);
    if (context->positionServer) {
        const PositionServer::Values values = context->positionServer->GetValues();
        position = Format3DCommand("CNCSETPOS", values.positions.data(), context->axisCount,
                                   context->spindleOverride.load());
    }
    if (position == g_sent.position && !g_resendPosition.exchange(false)) position.clear();
    guard.unlock();

    // Only what reached the cell counts as sent: a verification without the machine lets nothing through, and
    // a state it swallowed (the spindle its M3 turned on) is sent again when the run that follows needs it.
    bool delivered[3] = {};
    int k = 0;
    for (const std::string* text : {&outputs, &inputs, &position}) {
        if (stopping.load()) break;
        delivered[k++] = !text->empty() && Send3DCommandText(*text) == 1;
    }
    guard.lock();
    if (delivered[0]) g_sent.outputs = out;
    if (delivered[1]) g_sent.inputs = in;
    if (!g_sent.setsSent) g_sent.setsSent = delivered[0] && delivered[1];
    if (delivered[2]) g_sent.position = position;
}
