/*
 * Carries a run from its start to its completion and keeps the process-wide record of it. The
 * starters for documents, estimates and line lists prepare the context and pass a completion to
 * BeginProgramRun, which numbers the run and hands it to the run thread. EndProgramRun stops the
 * machine, reports the result and calls that completion, which undoes the preparation. When
 * BeginProgramRun refuses, the starter calls the completion itself, so both ways share one
 * clean-up.
 */
#include "core/run/RunControl.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>

#include "core/base/IOperator.h"
#include "core/base/IRunDocument.h"
#include "core/base/StopCodes.h"
#include "core/base/SupportRoutines.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/engine/BlockPipeline.h"
#include "core/engine/EngineRun.h"
#include "core/engine/ProgramFlow.h"
#include "core/engine/RunListeners.h"
#include "core/engine/SoundBlockHandler.h"
#include "core/language/ProgramText.h"
#include "core/run/CRunThread.h"
#include "core/run/RuntimeEstimate.h"
#include "platform/Clock.h"

namespace {

using namespace std::chrono_literals;

// The run state of the process.
struct RunState {
    // Guards document, completion and argument; the atomics below are read without it.
    std::mutex lock;
    IRunDocument* document = nullptr;   // the document in use
    RunCompletion completion = nullptr;
    void* argument = nullptr;
    // The three counters give the stage of a run. While run 3 is going they read 3, 2, 2;
    // EndProgramRun moves endStarted to 3 as it enters and ended to 3 just before the completion,
    // after which all are equal again.
    std::atomic<uint64_t> begun{0};
    std::atomic<uint64_t> endStarted{0};
    std::atomic<uint64_t> ended{0};
    std::atomic<int> runMode{0};
    std::atomic<uint8_t> lastStopCode{0};
};

RunState& State()
{
    static RunState state;
    return state;
}


// The line-list record: what RunLineList replaced, put back by its completion.
struct LineListRecord {
    ProgramText* savedText = nullptr;
    int32_t savedLineCount = 0;
    ProgramText* temporary = nullptr;
    uint32_t savedFlags = 0;
    bool createdForRun = false;
};

constexpr uint32_t kLineListRestoredFlags =
    kFlagSingleStep | kFlagOptionalSkip | kFlagOptionalStop | 0x40 | kFlagFeedOverride | kFlagEstimate;

void LineListCompletion(MachineContext* context, int, void* argument)
{
    std::unique_ptr<LineListRecord> record(static_cast<LineListRecord*>(argument));
    const uint32_t now = context->flags.load();
    // Only the masked bits go back; the others stay as the run left them. If single step was on
    // before a "G28" that homed the machine, the run leaves single step off and homed on, and the
    // result has both on.
    context->flags.store((now & ~kLineListRestoredFlags) | (record->savedFlags & kLineListRestoredFlags));
    context->keepOutputs = 0;
    context->program = record->savedText;
    if (record->savedText) record->savedText->lineCount = record->savedLineCount;
    // A text created for this run is freed, while one borrowed from the context goes back as its
    // spare for the next list.
    if (record->createdForRun) {
        FreeProgramText(record->temporary);
    } else {
        context->spareProgram = record->temporary;
    }
    // After a finished run LastRunStopCode still gives the result, because EndProgramRun copied
    // the code before calling this.
    context->stopCode.store(0);
    PostStatusText(nullptr);
}

void ReleaseDocument(MachineContext* context)
{
    IRunDocument* document = nullptr;
    {
        // The pointer is taken out under the lock but used after it is released, so a document
        // that calls DocumentInUse from these calls does not block on the mutex.
        std::lock_guard<std::mutex> guard(State().lock);
        document = State().document;
        State().document = nullptr;
    }
    if (!document) return;
    document->SetInUse(false);
    SendStatusText("");
    const uint8_t code = context->stopCode.load();
    // The line and column were set by StopText for a block error. The column is passed one lower,
    // so 5 becomes 4.
    if (code != kStopNone && code != kStopNormal)
        document->SelectErrorPosition(context->currentLine.load(), context->errorColumn - 1);
}

void DocumentCompletion(MachineContext* context, int, void*)
{
    SetMachineFlags(context, kFlagVerify, 0);
    context->keepOutputs = 0;
    ReleaseDocument(context);
}

void EstimateCompletion(MachineContext* context, int, void*)
{
    const std::string result = FinishRuntimeEstimate(context);
    if (!result.empty()) ShowMessageText(result);
    ReleaseDocument(context);
    // Cleared last, because ReleaseDocument reads the stop code to decide whether to select the
    // error position.
    context->stopCode.store(0);
}

bool TakeDocument(IRunDocument* document)
{
    // Test and set happen under one lock, so two starters cannot both take a document.
    std::lock_guard<std::mutex> guard(State().lock);
    if (State().document) return false;
    State().document = document;
    return true;
}

// A continuous jog keeps the user-interface thread's messages going until it ends; one still going after a
// second refuses the run.
bool WaitForJogEnd(MachineContext* context)
{
    plat::Clock& clock = context->clock ? *context->clock : plat::SystemClock::instance();
    const plat::TimePoint deadline = clock.now() + 1s;
    while (context->flags.load() & kFlagContinuousJog) {
        if (clock.now() >= deadline) return false;
        Operator().PumpMessages();
        clock.sleepFor(10ms);
    }
    return true;
}

std::string StopText(MachineContext* context)
{
    const uint8_t code = context->stopCode.load();
    // Moves the error position into the context, where ReleaseDocument finds it. The text is
    // copied and errorRecord cleared before lastError is reset, so the record is not read
    // afterwards.
    if (code == kStopBlockError && context->errorRecord) {
        auto* record = static_cast<RunErrorRecord*>(context->errorRecord);
        context->currentLine.store(record->line);
        context->errorColumn = record->column;
        std::string text = record->text;
        context->errorRecord = nullptr;
        if (EngineRecord* engine = EngineOf(context)) engine->lastError.reset();
        return text;
    }
    if (code == kStopNone) return StopReasonText(kStopUnknown);
    if (code == kStopControllerText) {
        char text[256] = {};
        if (ControllerErrorText(context, text, sizeof text) && text[0]) return text;
        // The code is read afresh here, after the call that was given the context, rather than
        // taken from the copy above.
        return StopReasonText(context->stopCode.load());
    }
    return StopReasonText(code);
}

}  // namespace

bool IsRunInProgress()
{
    RunState& s = State();
    // Still true while the stop text is shown, but already false when the completion runs, so a
    // completion may start the next run.
    return s.begun.load() != s.ended.load();
}

uint8_t LastRunStopCode() { return State().lastStopCode.load(); }

uint64_t OpenRunNumber() { return State().begun.load(); }
// Compares with >= because the counters may have moved on: a thread waiting for run 3 must still
// get true once its completion has started run 4 and that has ended.
bool RunEndStarted(uint64_t run) { return State().endStarted.load() >= run; }
bool RunEnded(uint64_t run) { return State().ended.load() >= run; }
int CurrentRunMode() { return State().runMode.load(); }

IRunDocument* DocumentInUse()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return State().document;
}

int BeginProgramRun(MachineContext* context, RunCompletion completion, void* argument)
{
    if (IsRunInProgress()) return 0;
    if (!WaitForJogEnd(context)) return 0;
    if (!RunStart(context)) return 0;
    // The cycle times of the run log count from here (the shell's cycle-time display sets them again).
    const int32_t now = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(
            (context->clock ? *context->clock : plat::SystemClock::instance()).now().time_since_epoch())
            .count());
    context->runTiming[0] = context->runTiming[3] = now;
    EngineRecord* engine = EngineOf(context);
    ResetProgramFlow(engine);
    // RunStart has already succeeded here, so a failed scan needs EndRun. The run has no number
    // yet, so EndProgramRun will not act for it, and the caller does the clean-up.
    if ((context->flags.load() & kFlagSubPrograms) && ScanSubPrograms(engine) != 0) {
        ShowMessageText(StopReasonText(context->stopCode.load()));
        EndRun(context);
        return 0;
    }
    const uint32_t flags = context->flags.load();
    if (!(flags & kFlagEstimate)) SetUpRunListeners(context);
    SetMachineFlags(context, kFlagSetupHold, 0);
    {
        // Stored before the run is handed over: it can end before Start returns, and always does
        // when runs go on the caller's thread and this is not a start from within another run's
        // end.
        std::lock_guard<std::mutex> guard(State().lock);
        State().completion = completion;
        State().argument = argument;
    }
    if (context->startLine < 0) context->startLine = 0;
    ShowPausedPrompt();
    // The estimate flag wins over the verify flag when both are set.
    State().runMode.store((flags & kFlagEstimate) ? 2 : (flags & kFlagVerify) ? 3 : 1);
    SetMachineFlags(context, kFlagRunning, 1);
    // Raised before Start, because the run loop asks OpenRunNumber for its number as it begins.
    State().begun.fetch_add(1);
    RunThread().Start(context, RunEnding{OpenRunNumber, RunEndStarted, RunEnded, EndProgramRun});
    return 1;
}

void EndProgramRun(MachineContext* context)
{
    RunState& s = State();
    const uint64_t run = s.begun.load();
    uint64_t expected = run - 1;
    // Lets one caller through per run. For run 5 the first caller moves endStarted from 4 to 5; a
    // second finds 5 instead of 4 and returns. The test for 0 covers a call before the first run,
    // where run - 1 would wrap around.
    if (run == 0 || !s.endStarted.compare_exchange_strong(expected, run)) return;

    if (!context->noStopAtEnd) StopMotionAtRunEnd(context);
    if (!context->keepOutputs) ResetOutputs(context);
    ResetLimitState(context);
    UpdateMachinePosition(context);
    PublishChangedPositions(context);

    // Called even when the text will not be shown, since it also stores the error position and
    // drops the error record.
    const std::string text = StopText(context);
    StopRunSounds();
    const uint32_t flags = context->flags.load();
    const bool estimating = flags & kFlagEstimate;
    // The run is over while its stop text is on the screen: the status bar no longer says it is running.
    if (DocumentInUse()) SendStatusText("");
    if (!(estimating && context->stopCode.load() == kStopNormal)) ShowMessageText(text);
    if (!estimating) NotifyRunListeners(context, kRunEnded);
    EndRun(context);
    s.runMode.store(0);

    RunCompletion completion = nullptr;
    void* argument = nullptr;
    {
        // Taken out and cleared before the call, so that a completion which begins another run can
        // store its own without having it wiped here.
        std::lock_guard<std::mutex> guard(s.lock);
        completion = s.completion;
        argument = s.argument;
        s.completion = nullptr;
        s.argument = nullptr;
    }
    // Both results are read before the completion runs, because the estimate and line-list
    // completions set the stop code to 0.
    const int failed = context->stopCode.load() != kStopNormal;
    s.lastStopCode.store(context->stopCode.load());
    s.ended.store(run);
    if (completion) completion(context, failed, argument);
}

int StartDocumentRun(MachineContext* context, IRunDocument* document)
{
    if (!document || DocumentInUse() || IsRunInProgress()) return 0;
    if (!document->SaveBeforeRun()) return 0;
    // Checked again under the lock, since another starter may have taken a document while this one
    // was being saved.
    if (!TakeDocument(document)) return 0;
    document->SetInUse(true);
    if (!BeginProgramRun(context, DocumentCompletion, document)) {
        DocumentCompletion(context, 1, document);
        return 0;
    }
    const char* format = (context->flags.load() & kFlagVerify) ? "Verifying '%s'" : "Running '%s'";
    char text[512];
    std::snprintf(text, sizeof text, format, document->Name().c_str());
    SendStatusText(text);
    return 1;
}

int StartRuntimeEstimate(MachineContext* context, IRunDocument* document)
{
    if (!document || IsRunInProgress() || !TakeDocument(document)) return 0;
    document->SetInUse(true);
    SetUpRuntimeEstimate(context);
    char text[512];
    std::snprintf(text, sizeof text, "Estimating Runtime for '%s'", document->Name().c_str());
    SendStatusText(text);
    // A refused start goes through the same completion, so FinishRuntimeEstimate follows
    // SetUpRuntimeEstimate either way.
    if (!BeginProgramRun(context, EstimateCompletion, nullptr)) {
        EstimateCompletion(context, 1, nullptr);
        return 0;
    }
    return 1;
}

// Puts a temporary program in place of the operator's, runs it and leaves the way back in a
// LineListRecord. The result is 0 only when a run is in progress or no text could be created; a
// start refused by BeginProgramRun still gives 1, with everything put back.
int RunLineList(MachineContext* context, const std::vector<std::string>& lines, bool resetOutputs)
{
    // The program text of a run in progress must not change under it.
    if (IsRunInProgress()) return 0;
    auto* record = new LineListRecord;
    record->savedText = context->program;
    record->savedLineCount = context->program ? context->program->lineCount : 0;
    if (context->spareProgram) {
        record->temporary = context->spareProgram;
        // The record holds the spare until the completion returns it.
        context->spareProgram = nullptr;
    } else {
        record->temporary = CreateProgramText();
        record->createdForRun = true;
    }
    // Only a newly created text can be null here, so the context is still unchanged and deleting
    // the record is enough.
    if (!record->temporary) {
        delete record;
        return 0;
    }
    ProgramText* text = record->temporary;
    context->program = text;
    // A spare text still holds the lines of the list before it, so it is emptied first.
    SelectAllProgramText(text);
    DeleteProgramSelection(text);
    for (size_t i = 0; i < lines.size(); ++i) InsertProgramLine(text, static_cast<int>(i), lines[i].c_str());
    // Saved before the flag changes below, so that the completion also takes the estimate flag off
    // again if it was not set before.
    record->savedFlags = context->flags.load();
    SetMachineFlags(context, kFlagSingleStep | kFlagOptionalSkip | kFlagOptionalStop, 0);
    context->startLine = 0;
    SetMachineFlags(context, kFlagEstimate, 1);
    context->keepOutputs = resetOutputs ? 0 : 1;
    // The record now belongs to the completion, which deletes it. Neither record nor text may be
    // used after this call, as the run may already be over.
    if (!BeginProgramRun(context, LineListCompletion, record)) LineListCompletion(context, 1, record);
    return 1;
}

void StopRun(MachineContext* context)
{
    // The stop code is set before the halt, so a run that ends because of the halt already carries
    // its reason.
    context->stopCode.store(kStopOperator);
    HaltMachine(context);
}

void RequestPause(MachineContext* context)
{
    if (context->flags.load() & kFlagAtPausePoint) return;
    SetMachineFlags(context, kFlagPauseRequested, 1);
}

void RequestFeedhold(MachineContext* context)
{
    const uint32_t flags = context->flags.load();
    if (!(flags & kFlagRunning)) return;
    const bool holds = context->capabilities & kCapFeedholdFlag;
    if (!holds && (flags & kFlagAtPausePoint)) return;
    // A press during a completed feedhold releases it. An ordinary pause lacks the feedhold flag
    // and is not continued here.
    if ((flags & kFlagPaused) && (flags & kFlagFeedhold)) {
        ContinueAfterPause(context);
        return;
    }
    // The feedhold bit goes first: the run thread must never see the pause request without it.
    if (holds) SetMachineFlags(context, kFlagFeedhold, 1);
    SetMachineFlags(context, kFlagPauseRequested, 1);
}

int ContinueAfterPause(MachineContext* context)
{
    if (!(context->flags.load() & kFlagPaused)) return 0;
    return ResumeAfterWait(context);
}

void RegisterRunControl()
{
    // Splits the text at line feeds, so "G90\nG28" gives two lines and a null text an empty list.
    // Passing false keeps the outputs as they are when the run ends.
    GetContextExtensions().runLineList = [](MachineContext* context, const char* text) {
        std::vector<std::string> lines;
        std::istringstream in(text ? text : "");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return RunLineList(context, lines, false);
    };
}
