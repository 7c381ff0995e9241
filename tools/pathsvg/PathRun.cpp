/*
 * Plays a program on a simulated machine and collects the XY moves it makes. RunProgramPath sets
 * up a context, swaps its own handler in for the motion blocks and steps the run; those blocks
 * then pass through RecordMove, which notes the move and hands on to the handler it replaced. The
 * handler finds its recorder through a global, so only one run may be under way at a time. The
 * extensions are restored and the global cleared at the end, and the working folder goes back when
 * its guard is destroyed.
 */
#include "tools/pathsvg/PathRun.h"

#include <unistd.h>

#include <cmath>
#include <memory>

#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/MachineSettingsReader.h"
#include "core/controllers/TestController.h"
#include "core/engine/BlockHandlers.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/CutterCompensation.h"
#include "core/engine/EngineRun.h"
#include "core/engine/Interpreter.h"
#include "core/language/ProgramText.h"
#include "core/machine/MachineConfig.h"
#include "platform/Clock.h"
#include "platform/Profile.h"

namespace {

// The program INI, read and never written: drawing a program must not change the machine's settings.
class ReadOnlySettings final : public MachineSettingsReader {
public:
    explicit ReadOnlySettings(const std::string& file) : profile_(file) {}
    int GetInt(const std::string& s, const std::string& k, int fallback) override { return profile_.GetInt(s, k, fallback); }
    double GetDouble(const std::string& s, const std::string& k, double fallback) override
    {
        return profile_.GetDouble(s, k, fallback);
    }
    std::string GetString(const std::string& s, const std::string& k, const std::string& fallback) override
    {
        return profile_.GetString(s, k, fallback);
    }
    // The value is dropped and success reported, so the caller is told it was stored while the INI
    // stays as it was.
    bool WriteInt(const std::string&, const std::string&, int) override { return true; }
    bool WriteString(const std::string&, const std::string&, const std::string&) override { return true; }

private:
    plat::Profile profile_;
};

struct Recorder {
    BlockHandler original[kBlockKindCount] = {};
    std::vector<PathMove>* moves = nullptr;
};
Recorder* g_recorder = nullptr;

int RecordMove(void* context, BlockLink* item, int phase)
{
    // In phase 6 the item is the block itself, in the other phases a queue node that points to it.
    CommandBlock* block = phase == 6 ? static_cast<CommandBlock*>(item) : static_cast<QueueNode*>(item)->block;
    PathMove move;
    if (phase == 1 && PathMoveFromBlock(block, &move)) {
        // The machine moves from where it stands, whatever start a block names.
        if (!g_recorder->moves->empty()) {
            move.x0 = g_recorder->moves->back().x1;
            move.y0 = g_recorder->moves->back().y1;
        }
        // A line with no length in XY, such as a move in Z alone, adds nothing to the picture. An
        // arc is kept even then, as a full circle ends where it starts.
        if (std::hypot(move.x1 - move.x0, move.y1 - move.y0) > 1e-9 || move.kind >= PathMove::ArcCw)
            g_recorder->moves->push_back(move);
    }
    BlockHandler original = g_recorder->original[block->kind];
    return original ? original(context, item, phase) : 1;
}

class WorkingDirectory {
public:
    explicit WorkingDirectory(const char* folder)
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) saved_ = cwd;
        changed_ = chdir(folder) == 0;
    }
    ~WorkingDirectory()
    {
        if (changed_ && !saved_.empty()) (void)chdir(saved_.c_str());
    }
    bool Changed() const { return changed_; }

private:
    std::string saved_;
    bool changed_ = false;
};

}  // namespace

PathRunResult RunProgramPath(const std::string& programText, const std::string& iniFile, bool compensation)
{
    PathRunResult result;
    std::unique_ptr<ReadOnlySettings> settings;
    if (!iniFile.empty()) {
        // Checked before the folder changes below, so a relative name is looked up from the
        // caller's folder.
        if (access(iniFile.c_str(), R_OK) != 0) {
            result.error = "cannot read " + iniFile;
            return result;
        }
        settings = std::make_unique<ReadOnlySettings>(iniFile);
    }
    // The code files are named relative to the data folder, which the application makes the current folder.
    WorkingDirectory folder(WKAV_RESOURCE_DIR);
    if (!folder.Changed()) {
        result.error = "no resource folder " WKAV_RESOURCE_DIR;
        return result;
    }
    const ContextExtensions savedExtensions = GetContextExtensions();
    RegisterInterpreterExtensions();
    RegisterMachineConfig();
    RegisterTestController();
    // Simulated time moves on by a tenth of a second for every engine step: a long program draws in moments.
    plat::VirtualClock clock;
    MachineContext context;
    context.settings = settings.get();
    context.clock = &clock;
    Recorder recorder;
    recorder.moves = &result.moves;
    // Set before any handler is swapped in, as RecordMove uses it without a null check.
    g_recorder = &recorder;
    if (InitMachineContext(&context, kControllerTest) != 1 || !EngineOf(&context)) {
        result.error = "the simulated machine could not be set up";
    } else {
        context.capabilities |= kCapModeBit;   // arcs reach the controller whole
        context.runsWholeArcs = true;
        for (int kind = BlockFeedMove; kind <= BlockArcCcw; ++kind)
            recorder.original[kind] = SetBlockHandler(&context, kind, RecordMove);
        if (!compensation) EngineOf(&context)->compensation = nullptr;
        SetProgramTextString(context.program, programText.c_str());
        if (RunStart(&context)) {
            // At 100 ms a step the limit allows 100,000 simulated seconds, nearly 28 hours, so a
            // program that loops forever still comes to an end here.
            for (int step = 0; step < 1000000; ++step) {
                // Nobody is there to answer a pause, so it is ended before the next step.
                if (context.flags.load() & kFlagPaused) ResumeAfterWait(&context);
                if (!ExecuteRunStep(&context)) break;
                clock.advance(std::chrono::milliseconds(100));
                UpdateMachinePosition(&context);
            }
            result.stopCode = context.stopCode.load();
            EndRun(&context);
            // Set for a run that stopped on a program error too; stopCode tells how it ended.
            result.ok = true;
        } else {
            result.error = "the run could not start";
        }
    }
    // Shut down while the settings, the clock and the registered extensions are still in place.
    ShutdownMachineContext(&context);
    context.settings = nullptr;
    GetContextExtensions() = savedExtensions;
    SetMachineContext(nullptr);
    g_recorder = nullptr;
    return result;
}
