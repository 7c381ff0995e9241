/*
 * Carries command text from the host, the serial port and demo scripts to the interpreters. Serial
 * and script lines do not run directly: both pass through ResendAsHostCommand to the current
 * render window. Queued text waits in the context until RunCommandQueue takes it, while the
 * half-built serial line, the two pause deadlines and the open script live in the process-wide
 * globals.
 */
#include "sim3d/engine/HostIntake.h"

#include "sim3d/engine/CellCommands.h"
#include "sim3d/engine/CommandScanner.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimContext.h"

#include <cctype>

namespace sim3d {

namespace {
constexpr std::size_t kMaxHostCommand = 4096;
constexpr std::size_t kMaxSerialLine = 4099;

std::string upperCased(std::string_view text)
{
    std::string s(text);
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

// The length test comes before the cut at the NUL, so bytes behind the NUL count towards the
// limit.
int QueueHostCommand(SimContext& ctx, std::string_view text)
{
    if (text.size() >= kMaxHostCommand) return 0;
    text = text.substr(0, text.find('\0'));
    if (text.size() > 2) ctx.commandQueue.push_back(upperCased(text));
    return 0;
}

int RunCommandQueue(SimContext& ctx)
{
    int result = 0;
    while (!ctx.commandQueue.empty()) {
        // Taken off first: a command may run the queue again from inside (a reply whose handler
        // sends the next command), or reset the world, which empties it.
        std::string text = std::move(ctx.commandQueue.front());
        ctx.commandQueue.pop_front();
        if (ctx.logFlag) AppendToLog(ctx, text + " \n");
        // In any other mode the command is still taken off and logged, but nothing runs and result
        // keeps its value.
        const int mode = globals().mode;
        if (mode == kModeCellSimulation || mode == kModeProcessControl) {
            result = ExecCellCommand(ctx, text);
        } else if (mode == kModeCimSimulation) {
            const CimInterpreter& cim = globals().cellCommands.cim;
            result = cim ? cim(ctx, text) : ExecGeneralCommand(ctx, text);
        }
    }
    return result;
}

// Looks at no more than the first 4095 bytes of a call. The end character is not stored:
// "STOP\r\n" runs "STOP" at the CR, then hands over an empty line at the LF, which ExecSerialLine
// ignores.
void AssembleSerialLine(std::span<const std::uint8_t> bytes)
{
    std::string& line = globals().serialLine;
    const std::size_t n = bytes.size() < 4095 ? bytes.size() : 4095;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = char(bytes[i]);
        switch (c) {
        case '\r':
        case '\n':
        case '?':
        case ':':
        case '>':
        case '#':
        case 'e': {
            // The text is moved out and the shared line cleared before the command runs, so bytes
            // assembled meanwhile start a new line.
            std::string done = std::move(line);
            line.clear();
            ExecSerialLine(done);
            break;
        }
        case '\0':
            break;
        default:
            // A line that never ends keeps its first characters; the rest are dropped.
            if (line.size() < kMaxSerialLine) line += c;
            break;
        }
    }
}

void ExecSerialLine(std::string_view line)
{
    SimContext* ctx = currentSimContext();
    if (!ctx || line.empty() || line.size() > kMaxHostCommand) return;
    EngineGlobals& g = globals();
    // Lines inside a pause are dropped, not kept for later, and a DELAY among them has no effect
    // either.
    if (tickCountMs() < g.serialPauseDeadline) return;
    CommandScanner scan(line);
    std::optional<std::string> word = scan.word();
    if (!word) return;
    if (upperCased(*word) == "DELAY") {
        const long long seconds = scan.integer().value_or(0);
        // With "DELAY 3" at tick 10000 the deadline is 13000: a line at 12999 is dropped, one at
        // 13000 runs. Without a number the deadline is now, which is no pause.
        g.serialPauseDeadline = tickCountMs() + seconds * 1000;
        return;
    }
    ResendAsHostCommand(line);
    // The window may have gone while the command ran; take its context again.
    if (SimContext* now = currentSimContext(); now && now->showRobotJoints) SendLineMsg(now, line);
}

void ResendAsHostCommand(std::string_view line)
{
    std::size_t lf = line.rfind('\n');
    if (lf != std::string_view::npos) line = line.substr(0, lf);
    std::size_t cr = line.rfind('\r');
    if (cr != std::string_view::npos) line = line.substr(0, cr);
    if (RenderWindow* w = globals().currentWindow) w->hostCommand(line);
}

void OpenDemoScript(const std::string& path)
{
    EngineGlobals& g = globals();
    if (g.demo.open(path)) {
        SetSimulationActive(kSimTimerId, true);
        return;
    }
    SetSimulationActive(kSimTimerId, false);
    if (g.windows) g.windows->messageBox(kNoWindow, "Cannot load script file " + path + ".\n", "Script Reader", kBoxIconError);
}

void CloseDemoScript()
{
    globals().demo.close();
}

bool IsDemoRun()
{
    return globals().demo.isOpen();
}

void ReadDemoScriptLine(SimContext& ctx)
{
    EngineGlobals& g = globals();
    // No line is read during a pause, so the script goes on where it stopped, unlike serial lines,
    // which are lost.
    if (tickCountMs() < g.demo.pauseDeadline) return;
    std::optional<std::string> line = g.demo.readLine();
    if (!line) {
        CloseDemoScript();
        return;
    }
    CommandScanner scan(*line);
    std::optional<std::string> word = scan.word();
    if (!word) return;
    const std::string upper = upperCased(*word);
    if (upper == "DELAY") {
        const long long seconds = scan.integer().value_or(0);
        g.demo.pauseDeadline = tickCountMs() + seconds * 1000;
    } else if (upper == "RESET") {
        g.demo.rewind();
    } else if (upper == "LOADFILE") {
        SendLineMsg(&ctx, *line);
        // The name comes from the original line, so its case is kept; without one the current
        // layout is loaded again. It is a copy, so it stays valid if loading changes
        // ctx.layoutPath.
        std::string name = scan.word().value_or(ctx.layoutPath);
        g.demo.loadingFromScript = true;
        LoadByFileType(name);
        g.demo.loadingFromScript = false;
    } else {
        ResendAsHostCommand(*line);
    }
}

}  // namespace sim3d
