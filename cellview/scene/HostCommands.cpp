/*
 * Turns the program's calls into text commands and hands them to the 3D control's window. Each
 * Send3DCommand overload has its text made by the matching Format3DCommand, where an empty text
 * means a refusal, and passes it to Deliver, which checks the target, notes the text and sends it.
 * The target, the observer and the rotary factor are atomics and the delivered positions sit
 * behind a lock, since more than one thread delivers. SetRenderTargetWindow has to name a window
 * before a command goes out.
 */
#include "cellview/scene/HostCommands.h"

#include "core/context/MachineContext.h"
#include "platform/MessageChannel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

constexpr std::uint32_t kWmCopyData = 0x004A;
constexpr int kCopyDataSimCommand = 0x8064;
constexpr std::size_t kMaxPath = 259;
constexpr double kLinearFactor = 25.4;
constexpr double kLinearScale = 254000.0;  // 25.4 x 10^4, exact: 1 inch is 254000 tenths of a micrometre

// The window is the gate: while it is 0 Deliver sends nothing, whatever the other two hold.
struct Target {
    std::atomic<std::uint64_t> window{0};
    std::atomic<plat::MessageChannel*> channel{nullptr};
    std::atomic<std::uint64_t> receiver{0};
};
Target g_target;
std::atomic<void (*)(const std::string&)> g_observer{nullptr};
std::atomic<double> g_rotaryFactor{50.0};

struct Delivered {
    std::mutex lock;  // the poll's thread and the user-interface thread both deliver
    DeliveredPositions positions;
};
Delivered g_delivered;

void NoteDelivery(const std::string& text)
{
    // Prefix tests: rfind from position 0 can match at the start alone, and the trailing blank
    // makes the whole word count.
    const bool position = text.rfind("CNCSETPOS ", 0) == 0, load = text.rfind("LOADFILE ", 0) == 0;
    if (!position && !load) return;
    std::lock_guard<std::mutex> guard(g_delivered.lock);
    if (load) {
        g_delivered.positions = {};
        return;
    }
    // The order matters: the latest text moves down before the new one replaces it. After texts A,
    // B and C the pair is B and C; after the first one `previous` is still empty.
    g_delivered.positions.previous = std::move(g_delivered.positions.latest);
    g_delivered.positions.latest = text;
}

bool Is(std::string_view word, std::string_view name) { return word == name; }

// Truncated toward zero ("-0.3" is 0); a value no integer holds is held at the integer's limit.
long long Truncated(double value)
{
    // Converting NaN or a value outside the integer's range is undefined, so both are dealt with
    // before the cast; 9.0e18 lies just inside the limit of about 9.22e18.
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9.0e18;
    return static_cast<long long>(std::clamp(value, -kLimit, kLimit));
}

// Nothing reaches the 3D control while a verification without the machine runs.
bool VerifyOnlyRun(const MachineContext* context)
{
    return context && (context->flags.load() & (kFlagRunning | kFlagVerify)) == (kFlagRunning | kFlagVerify);
}

int Deliver(const std::string& text)
{
    if (text.empty()) return 0;
    const std::uint64_t window = g_target.window.load();
    plat::MessageChannel* channel = g_target.channel.load();
    if (!window || !channel) return 0;
    if (VerifyOnlyRun(GetMachineContext())) return 0;
    // The result of the command plays no part; a window that went away answers nothing.
    if (auto observer = g_observer.load()) observer(text);
    // Noted before the send, so a reply that arrives during it finds this text as the latest. The
    // lock is released again by then, so the receiver may call LastDeliveredPositions without a
    // deadlock.
    NoteDelivery(text);
    channel->send(g_target.receiver.load(), plat::Message(kWmCopyData, 0, kCopyDataSimCommand, text));
    return 1;
}

}  // namespace

void SetRenderTargetWindow(std::uint64_t window, plat::MessageChannel* channel, std::uint64_t receiver)
{
    // The window goes to 0 first and gets its value last, so a delivery that starts in between
    // finds no window and sends nothing.
    g_target.window.store(0);
    g_target.channel.store(channel);
    g_target.receiver.store(receiver);
    g_target.window.store(channel ? window : 0);
}

std::uint64_t RenderTargetWindow() { return g_target.window.load(); }

DeliveredPositions LastDeliveredPositions()
{
    std::lock_guard<std::mutex> guard(g_delivered.lock);
    return g_delivered.positions;
}

void SetHostCommandObserver(void (*observer)(const std::string& text)) { g_observer.store(observer); }

void SetRotaryAxisFactor(double degreesPerUnit) { g_rotaryFactor.store(degreesPerUnit); }

std::array<double, 4> CncAxisFactors()
{
    return {kLinearFactor, kLinearFactor, kLinearFactor, g_rotaryFactor.load()};
}

std::array<double, 4> CncAxisScales()
{
    // With the starting factor of 50 the rotary scale is 5000: position 1.5 goes out as 7500.
    return {kLinearScale, kLinearScale, kLinearScale, g_rotaryFactor.load() * 100.0};
}

std::string Format3DCommand(std::string_view word)
{
    return Is(word, "RENDER") ? std::string(word) : std::string();
}

std::string Format3DCommand(std::string_view word, int value)
{
    if (!Is(word, "INIT") && !Is(word, "SETRENDER")) return {};
    return std::string(word) + " 1 " + std::to_string(value);
}

std::string Format3DCommand(std::string_view word, const char* path)
{
    if (!Is(word, "LOADFILE") || !path) return {};
    return std::string(word) + " " + std::string(path).substr(0, kMaxPath);
}

std::string Format3DCommand(std::string_view word, const double* positions, int axisCount, double spindleOverride)
{
    if (!Is(word, "CNCSETPOS") || !positions) return {};
    const std::array<double, 4> scales = CncAxisScales();
    std::string text = std::string(word) + " 1 ";
    // Needs at least min(axisCount, 4) positions. A blank follows each number, the last included.
    for (int i = 0; i < axisCount && i < 4; ++i) text += std::to_string(Truncated(positions[i] * scales[std::size_t(i)])) + " ";
    return text + std::to_string(Truncated(spindleOverride * 100.0)) + " ";
}

std::string Format3DCommand(std::string_view word, const BitSet256& set)
{
    if (!Is(word, "OUTPUT_DIGITAL") && !Is(word, "INPUT_DIGITAL")) return {};
    std::string text = std::string(word) + " 1 ";
    // Bits 8 to 255 of the set are not sent.
    for (int bit = 0; bit < 8; ++bit) text += set.TestBit(bit) ? "1 " : "0 ";
    return text;
}

int Send3DCommand(const char* word) { return word ? Deliver(Format3DCommand(word)) : 0; }

int Send3DCommand(const char* word, int value) { return word ? Deliver(Format3DCommand(word, value)) : 0; }

int Send3DCommand(const char* word, const char* path) { return word ? Deliver(Format3DCommand(word, path)) : 0; }

int Send3DCommand(const char* word, const double* positions)
{
    MachineContext* context = GetMachineContext();
    if (!word || !context) return 0;
    return Deliver(Format3DCommand(word, positions, context->axisCount, context->spindleOverride.load()));
}

int Send3DCommand(const char* word, const BitSet256& set) { return word ? Deliver(Format3DCommand(word, set)) : 0; }

int Send3DCommandText(const std::string& text) { return Deliver(text); }
