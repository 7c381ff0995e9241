/*
 * Runs program text through the engine and turns each block that starts into a short line of text
 * for tests to compare. The constructor changes process-wide state (operator, context extensions,
 * current folder) and puts Record in front of the block handlers; the destructor puts that state
 * back or clears it. During Run, Record notes a block's start and passes the call on to the
 * handler it replaced, so tracing leaves execution as it was. Only one rig may exist at a time.
 */
#include "EngineRunRig.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/base/CommandBlock.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRun.h"
#include "core/engine/Interpreter.h"
#include "core/engine/MotionNodePool.h"
#include "core/engine/ProgramFlow.h"
#include "core/language/ProgramText.h"
#include "tests/support/TracedBlocks.h"

namespace {

// Record is a static callback and finds its trace and the replaced handlers through this pointer.
// A second rig would take it over and leave it null when destroyed.
EngineRunRig* g_rig = nullptr;

// Four decimals without trailing zeros: 0.5 gives "0.5", and 100 gives "100" because stripping
// ends at the point. A tiny negative such as -0.00001 prints as "-0.0000", shrinks to "-0" and is
// returned as "0".
std::string Num(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", v + 0.0);
    std::string s = buffer;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Names only the axes whose mask bit is set, each with a leading space so the text can follow a
// word directly: mask 5 gives " X1 Z0.5".
std::string Axes(const AxisVector& v)
{
    std::string text;
    for (int i = 0; i < kMaxAxes; ++i)
        if (v.mask & (1u << i)) text += std::string(" ") + "XYZA"[i] + Num(v.values[i]);
    return text;
}

}  // namespace

// Tests filter the trace by the first word, such as "rapid", "segment" or "kind", so changing one
// of these words also changes what those filters select.
std::string DescribeStartedBlock(const CommandBlock* b)
{
    switch (b->kind) {
    case BlockFeedMove:
        return std::string(b->flags & kBlockFlagArcSegment ? "segment" : "feed") + Axes(b->feedMove.target) + " F" +
               Num(b->feedMove.feed);
    case BlockRapidMove: return "rapid" + Axes(b->move.target);
    case BlockArcCw:
    case BlockArcCcw: return std::string(b->kind == BlockArcCw ? "cw" : "ccw") + Axes(b->arc.target);
    case BlockDwell: return "dwell " + std::to_string(b->dwell.milliseconds);
    case BlockSpindleSpeed: return "speed " + Num(b->spindleSpeed.speed);
    case BlockProgramStop: return "pause";
    case BlockSpindleWait: return "spindle " + std::to_string(b->spindleWait.on);
    case BlockOutputOn: return "on " + std::to_string(b->output.output);
    case BlockOutputOff: return "off " + std::to_string(b->output.output);
    case BlockLine: return "line " + std::to_string(b->line.line);
    case BlockMessage: return "message " + std::string(b->message.text);
    case BlockOption:
        return "option H" + std::to_string(b->option.h) + " P" + std::to_string(b->option.p) + " R" + Num(b->option.r);
    case BlockCallback: return "mark";
    case BlockSkipMove:
        return "skip" + Axes(b->skipMove.target) + " input " + std::to_string(b->skipMove.input) + " " +
               (b->skipMove.state ? "on" : "off");
    case BlockTool: return "tool " + std::to_string(b->tool.tool);
    default: return "kind " + std::to_string(b->kind);
    }
}

EngineRunRig::EngineRunRig()
{
    g_rig = this;
    SetOperator(&op);
    savedExtensions_ = GetContextExtensions();
    RegisterInterpreterExtensions();
    // The code file is named relative to the data folder, which the application makes the current directory.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) savedDirectory_ = cwd;
    // An early return leaves ready false, which tests check before they run anything.
    if (chdir(WKAV_SOURCE_DIR "/resources") != 0) return;
    // The operator's continue clears the pause itself (the fixture's slot only records the call).
    fixture.hooks.resumeAfterWait = nullptr;
    if (InitMachineContext(&context, kControllerTest) != 1) return;
    original_ = TraceBlocks(context, Record);
    ready = true;
}

EngineRunRig::~EngineRunRig()
{
    // The context shuts down while the extensions, the operator and g_rig are still in place;
    // Record uses g_rig without a null check, so it is cleared last.
    ShutdownMachineContext(&context);
    if (!savedDirectory_.empty()) (void)chdir(savedDirectory_.c_str());
    GetContextExtensions() = savedExtensions_;
    SetMachineContext(nullptr);
    SetOperator(nullptr);
    g_rig = nullptr;
}

int EngineRunRig::Record(void* context, BlockLink* item, int phase)
{
    // In phase 6 the item is the block itself; in the other phases it is a queue node that points
    // to the block.
    CommandBlock* block = phase == 6 ? static_cast<CommandBlock*>(item) : static_cast<QueueNode*>(item)->block;
    const int kind = block->kind;
    // The start is noted before the handler runs, so a block whose start fails still appears in
    // the trace.
    if (phase == 1) g_rig->trace.push_back(DescribeStartedBlock(block));
    BlockHandler original = g_rig->original_[static_cast<size_t>(kind)];
    return original ? original(context, item, phase) : 1;
}

int EngineRunRig::Run(const std::string& program, int steps)
{
    trace.clear();
    SetProgramTextString(context.program, std::string_view(program));
    if (!RunStart(&context)) return -1;
    // As the run control does: with sub-programs on, the labels are found before the first line runs.
    if ((context.flags.load() & kFlagSubPrograms) && ScanSubPrograms(EngineOf(&context)) != 0) {
        // The stop code is read before EndRun, so nothing EndRun does to the context can alter the
        // result.
        const int stop = context.stopCode.load();
        EndRun(&context);
        return stop;
    }
    for (int i = 0; i < steps; ++i) {
        // A pause is answered before the next step, so a program stop does not use up the step
        // limit.
        if (context.flags.load() & kFlagPaused) ResumeAfterWait(&context);
        if (!ExecuteRunStep(&context)) break;
    }
    const int stop = context.stopCode.load();
    EndRun(&context);
    return stop;
}

std::vector<std::string> EngineRunRig::Started(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& t : trace)
        if (t.compare(0, prefix.size(), prefix) == 0) out.push_back(t);
    return out;
}
