#pragma once
// A run of a small program through the real engine, with a producer standing in for the executor: each
// program line becomes the blocks the producer queues. The rig records the kind of every block started
// (phase 1), continues every pause at once, and stops stepping when the run ends.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/context/MachineContext.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRun.h"
#include "core/language/ProgramText.h"

class RunRig {
public:
    using Producer = std::function<int(EngineRecord* engine, const std::string& line, int number)>;

    explicit RunRig(const std::string& program, Producer producer) : producer_(std::move(producer))
    {
        active_ = this;
        SetMachineContext(&context);
        context.program = text;
        context.blockCapacity = 31;
        context.motionCapacity = 64;
        context.hooks = &hooks;
        SetProgramTextString(text, program.c_str());
        AttachEngine(&engine, &context);
        for (int k = 0; k < kBlockKindCount; ++k) original_[k] = SetBlockHandler(&context, k, Record);
        engine.executor = [](EngineRecord* e, const char* line, int n, void*) {
            return active_->producer_(e, line, n);
        };
    }
    ~RunRig()
    {
        EndRun(&context);
        context.program = nullptr;
        FreeProgramText(text);
        SetMachineContext(nullptr);
        active_ = nullptr;
    }
    RunRig(const RunRig&) = delete;
    RunRig& operator=(const RunRig&) = delete;

    bool Start() { return RunStart(&context) != 0; }

    // One engine step; false once the run has ended.
    bool Step()
    {
        if (ended_) return false;
        if (context.flags.load() & kFlagPaused) ResumeAfterWait(&context);
        if (!ExecuteRunStep(&context)) ended_ = true;
        return !ended_;
    }
    // Steps until the condition holds or the run ends; a real-time bound only guards against hanging (other
    // threads may have to act first).
    bool StepUntil(const std::function<bool()>& condition, std::chrono::seconds bound = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!condition()) {
            if (!Step() || std::chrono::steady_clock::now() > end) return condition();
            std::this_thread::yield();
        }
        return true;
    }
    bool RunToEnd() { return StepUntil([this] { return ended_; }); }
    bool Ended() const { return ended_; }
    bool Started(int kind) const
    {
        for (int k : started) if (k == kind) return true;
        return false;
    }

    MachineContext context;
    EngineRecord engine;
    ProgramText* text = CreateProgramText();
    ControllerHooks hooks{};
    std::vector<int> started;     // kinds in the order they started (line blocks left out)
    std::vector<double> speeds;   // the spindle speeds started, in order

private:
    static int Record(void* ctx, BlockLink* item, int phase)
    {
        CommandBlock* block = phase == 6 ? static_cast<CommandBlock*>(item) : static_cast<QueueNode*>(item)->block;
        if (phase == 1 && block->kind != BlockLine) active_->started.push_back(block->kind);
        if (phase == 1 && block->kind == BlockSpindleSpeed) active_->speeds.push_back(block->spindleSpeed.speed);
        BlockHandler handler = active_->original_[block->kind];
        return handler ? handler(ctx, item, phase) : 1;
    }

    static inline RunRig* active_ = nullptr;
    Producer producer_;
    BlockHandler original_[kBlockKindCount] = {};
    bool ended_ = false;
};
