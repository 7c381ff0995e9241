#pragma once
// Programs with tool changes run through the engine on the emulated board: the AtcRig's mill with the
// interpreter of "testctl.cod", every block start traced (the tool changer's steps by their own names,
// line markers left out), a homed machine at a start position, four taught stations and a verified changer:
//
//   station  X     Y     Z        DX 0.5, DZ 1, DelayRaise 200, DelayRelease 100
//   1        -1    -0.5  -3       tools: n in library station n; the spindle holds tool 1 (station 1),
//   2        -2    -0.5  -3       station 2 holds tool 2 unless a test changes it
//   3        -3    -0.5  -3
//   4        -4    -0.5  -3
#include "AtcRig.h"

#include "core/base/CommandBlock.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/EngineRun.h"
#include "core/engine/Interpreter.h"
#include "core/engine/MotionNodePool.h"
#include "core/language/ProgramText.h"
#include "core/toolchanger/ToolChangeSequence.h"
#include "tests/support/TracedBlocks.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

class AtcRunRig : public AtcRig {
public:
    static constexpr const char* kMill =
        "[Settings]\nCapabilities=67\n"
        "[ATC]\nX1=-1\nY1=-0.5\nZ1=-3\nX2=-2\nY2=-0.5\nZ2=-3\nX3=-3\nY3=-0.5\nZ3=-3\nX4=-4\nY4=-0.5\nZ4=-3\n"
        "DX=0.5\nDZ=1\nDelayRaise=200\nDelayRelease=100\n";

    explicit AtcRunRig(bool withBoard = true)
    {
        active() = this;
        RegisterInterpreterExtensions();
        RegisterToolChangerExtensions();
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) directory_ = cwd;
        if (chdir(WKAV_SOURCE_DIR "/resources") != 0) return;
        if (withBoard) {
            AddBoard(0);
            Board().SetToolInSpindle(true);
            Board().SetStationHoldsTool(1, true);
        }
        Ini(kMill);
    }
    ~AtcRunRig()
    {
        if (!directory_.empty()) (void)chdir(directory_.c_str());
        active() = nullptr;
    }

    // Sets the machine up: homed, at (-4, -3, -1), tool 1 in the spindle from station 1, tool 2 in station 2.
    int SetUp(bool simulated = false)
    {
        if (Init(simulated) != 1) return 0;
        original_ = TraceBlocks(context, Record);
        SetMachineFlags(&context, kFlagHomed, 1);
        const double start[4] = {-4, -3, -1, 0};
        for (int i = 0; i < 4; ++i) {
            context.axes[static_cast<std::size_t>(i)].position = start[i];
            Fixture().machinePosition[static_cast<std::size_t>(i)] = start[i];
        }
        if (context.toolChanger) {
            AtcState& s = State();
            s.verified = 1;
            s.spindleStation = 0;
            s.stationTool[1] = 2;
        }
        context.currentTool = 1;
        return 1;
    }

    // Runs the program from its start line; the stop code (-1: the run was refused).
    int Run(const std::string& program, int startLine = 0, int steps = 20000)
    {
        trace.clear();
        SetProgramTextString(context.program, program.c_str());
        context.startLine = startLine;
        if (!RunStart(&context)) return -1;
        for (int i = 0; i < steps; ++i) {
            if (context.flags.load() & kFlagPaused) {   // the operator continues at once
                ResumeAfterWait(&context);
                SetMachineFlags(&context, 0x4028001, 0);
            }
            if (!ExecuteRunStep(&context)) break;
        }
        const int stop = context.stopCode.load();
        EndRun(&context);
        return stop;
    }

    // The text the run stopped with under stop code 28.
    std::string ErrorText() const
    {
        const auto* record = static_cast<const RunErrorRecord*>(context.errorRecord);
        return record ? record->text : std::string();
    }

    std::vector<std::string> Started(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& t : trace)
            if (t.compare(0, prefix.size(), prefix) == 0) out.push_back(t);
        return out;
    }

    static std::string Describe(const CommandBlock* b)
    {
        const std::string atc = DescribeToolChangeBlock(b);
        if (!atc.empty()) return atc;
        auto num = [](double v) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", v + 0.0);
            return std::string(text);
        };
        auto axes = [&](const AxisVector& v) {
            std::string text;
            for (int i = 0; i < kMaxAxes; ++i)
                if (v.mask & (1u << i)) text += std::string(" ") + "XYZA"[i] + num(v.values[i]);
            return text;
        };
        switch (b->kind) {
        case BlockRapidMove: return "rapid" + axes(b->move.target);
        case BlockFeedMove: return "feed" + axes(b->feedMove.target);
        case BlockSpindleWait: return "spindle " + std::to_string(b->spindleWait.on);
        case BlockTool: return "tool " + std::to_string(b->tool.tool);
        case BlockLengthOffsetPlus:
        case BlockLengthOffsetMinus: return "length offset " + num(b->lengthOffset.offset[2]);
        case BlockMessage: return "message " + std::string(b->message.text);
        case BlockProgramStop: return "pause";
        case BlockEndOfText: return "end";
        case BlockError: return "error " + std::string(b->error.text);
        default: return "kind " + std::to_string(b->kind);
        }
    }

    std::vector<std::string> trace;

private:
    static AtcRunRig*& active()
    {
        static AtcRunRig* rig = nullptr;
        return rig;
    }
    // Traces block starts. A step of the tool changer hands its later phases to its own function at prepare
    // time; this one takes them back so that its start is seen too.
    static int Record(void* context, BlockLink* item, int phase)
    {
        CommandBlock* block = phase == 6 ? static_cast<CommandBlock*>(item) : static_cast<QueueNode*>(item)->block;
        if (phase == 1 && block->kind != BlockLine && block->kind != BlockStartLineReached)
            active()->trace.push_back(Describe(block));
        BlockHandler original = active()->original_[static_cast<std::size_t>(block->kind)];
        const int result = original ? original(context, item, phase) : 1;
        if (phase == 4 && block->kind == BlockCallback && static_cast<QueueNode*>(item)->handler)
            static_cast<QueueNode*>(item)->handler = Callback;
        return result;
    }
    static int Callback(void* context, BlockLink* item, int phase)
    {
        CommandBlock* block = static_cast<QueueNode*>(item)->block;
        if (phase == 1) active()->trace.push_back(Describe(block));
        return block->callback.function(context, item, phase);
    }

    BlockHandlerTable original_{};
    std::string directory_;
};
