/*
 * Decides which program line the engine reads next and how often a stretch of lines repeats. A
 * pre-scan fills the label table with the O lines and the N targets of M99 P. Calls, returns,
 * jumps and pass ends then use that table and the sub-program stack, which keeps start line,
 * return line and passes left, and write their result to the flow record's nextLine. Failures go
 * to the context's stop code.
 */
#include "core/engine/ProgramFlow.h"

#include "core/base/CommandBlock.h"
#include "core/base/ProgressTracker.h"
#include "core/context/MachineContext.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/LabelTable.h"
#include "core/engine/SubProgramStack.h"
#include "core/language/ProgramText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The first error wins: a later failure does not overwrite the code already stored.
void SetStop(MachineContext* context, uint8_t code)
{
    if (context && context->stopCode.load() == 0) context->stopCode.store(code);
}

MachineContext* ContextOf(EngineRecord* engine) { return engine ? engine->context : nullptr; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads a signed number at p (blanks first allowed); false when there is none. end gets the first character
// after it.
bool ReadNumber(const char* p, double* value, const char** end)
{
    while (IsBlank(*p)) ++p;
    char* stop = nullptr;
    double v = std::strtod(p, &stop);
    // strtod also reads "inf" and "nan" as numbers, which are refused here; on false the caller's
    // value and end stay untouched.
    if (stop == p || !std::isfinite(v)) return false;
    *value = v;
    if (end) *end = stop;
    return true;
}

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p)) ++p;
    return p;
}

}  // namespace

void SetMaxSubs(MachineContext* context, int n) { context->maxSubs = std::max(n, 5); }
void SetMaxSubDepth(MachineContext* context, int n) { context->maxSubDepth = std::max(n, 5); }
int GetMaxSubs(const MachineContext* context) { return std::max(context->maxSubs, 5); }
int GetMaxSubDepth(const MachineContext* context) { return std::max(context->maxSubDepth, 5); }

void ResetProgramFlow(EngineRecord* engine)
{
    MachineContext* context = ContextOf(engine);
    int subs = context ? GetMaxSubs(context) : 20;
    int depth = context ? GetMaxSubDepth(context) : 20;
    // A table of another size is replaced, so a changed limit takes effect at the next reset;
    // without a context both sizes are 20.
    if (!engine->labels || engine->labels->Size() != subs) engine->labels = std::make_unique<LabelTable>(subs);
    if (!engine->stack || engine->stack->Capacity() != depth) engine->stack = std::make_unique<SubProgramStack>(depth);
    engine->labels->Clear();
    engine->stack->Clear();
    ProgramFlowRecord& flow = *engine->flow;
    flow.nextLine = 0;
    flow.depth = 0;
    flow.pass = 1;
    flow.inSubProgram = 0;
}

int TakeNextLine(EngineRecord* engine) { return engine->flow->nextLine++; }
void SetNextLine(EngineRecord* engine, int line) { engine->flow->nextLine = line; }

int AddLabel(EngineRecord* engine, int number, int line, uint8_t kind)
{
    if (!engine->labels) ResetProgramFlow(engine);
    int result = engine->labels->Add(number, line, kind);
    // Add gives 1 or the stop code itself, so the result can go to SetStop as it is.
    if (result == 1) return 1;
    SetStop(ContextOf(engine), static_cast<uint8_t>(result));
    return 0;
}

int FindLabel(EngineRecord* engine, int number, uint8_t kind)
{
    return engine->labels ? engine->labels->Find(number, kind) : -1;
}

void ClearSubProgramStack(EngineRecord* engine)
{
    if (engine->stack) engine->stack->Clear();
    engine->flow->depth = 0;
}

int CallSubProgram(EngineRecord* engine, CommandBlock* block)
{
    if (!engine->stack) ResetProgramFlow(engine);
    MachineContext* context = ContextOf(engine);
    ProgramFlowRecord& flow = *engine->flow;
    const SubCallData& call = block->subCall;
    if (call.program < 0) {  // a negative number has no slot in the table
        SetStop(context, kStopInvalidSubProgram);
        return 0;
    }
    // The entry goes on before the label lookup, so a full stack is reported even for an unknown
    // program. repeat - 1 counts the passes after the first: with repeat 3 it holds 2, and the
    // returns take it to 1, 0 and -1, which makes three passes.
    if (!engine->stack->Push({0, call.returnLine, call.repeat - 1, flow.pass})) {
        SetStop(context, kStopMaxDepth);
        return 0;
    }
    int start = FindLabel(engine, call.program, 'O');
    if (start < 0) {
        // Takes the entry off again, so that a failed call leaves the stack depth and the flow
        // record as they were.
        engine->stack->Pop();
        SetStop(context, kStopSubProgramNotFound);
        return 0;
    }
    engine->stack->Top().startLine = start;
    flow.depth = engine->stack->Depth();
    flow.pass = 1;
    flow.inSubProgram = 1;
    flow.nextLine = start;
    return 1;
}

int ReturnFromSubProgram(EngineRecord* engine, CommandBlock*)
{
    if (!engine->stack || engine->stack->Depth() == 0) return 1;
    ProgramFlowRecord& flow = *engine->flow;
    SubProgramEntry& top = engine->stack->Top();
    if (--top.repeatsLeft < 0) {
        // Goes on one line below the stored one, and the caller gets its own pass number back.
        flow.nextLine = top.returnLine + 1;
        flow.pass = top.savedPass;
        engine->stack->Pop();
    } else {
        ++flow.pass;
        flow.nextLine = top.startLine;
    }
    flow.depth = engine->stack->Depth();
    flow.inSubProgram = flow.depth != 0;
    return 1;
}

int EndProgramPass(EngineRecord* engine, CommandBlock* block)
{
    if (!engine->stack) ResetProgramFlow(engine);
    ProgramFlowRecord& flow = *engine->flow;
    MachineContext* context = ContextOf(engine);
    if (engine->stack->Depth() > 0) {
        SubProgramEntry& top = engine->stack->Top();
        if (--top.repeatsLeft < 0) {
            engine->stack->Pop();
            flow.nextLine = context ? GetProgramLineCount(context->program) : 0;
        } else {
            ++flow.pass;
            flow.nextLine = top.startLine;
        }
    } else {
        int repeat = block->programEnd.repeat;
        if (repeat == 0) return 1;
        if (repeat > 0) block->programEnd.repeat = --repeat;
        if (repeat == 0) return 1;  // L1: the one pass is done
        if (repeat > 0) engine->stack->Push({0, block->programEnd.line, repeat - 1, flow.pass});
        ++flow.pass;
        flow.nextLine = 0;
    }
    flow.depth = engine->stack->Depth();
    flow.inSubProgram = 0;
    return 1;
}

int FindLabelLine(EngineRecord* engine, int number)
{
    int line = FindLabel(engine, number, 'N');
    if (line >= 0) return line;
    MachineContext* context = ContextOf(engine);
    ProgramText* text = context ? context->program : nullptr;
    const int count = GetProgramLineCount(text);
    char buffer[kProgramLineSize];
    for (int n = 0; n < count; ++n) {
        GetProgramLine(text, n, buffer);
        const char* p = SkipBlanks(buffer);
        // The first O line ends the search, so a label inside a sub-program is not found this way.
        if (*p == 'O' || *p == 'o') {
            SetStop(context, kStopMainReturn);
            return -1;
        }
        double value = 0;
        const char* after = nullptr;
        // Compared as a double, so N10.5 does not match label 10. A hit is registered, and its
        // next lookup needs no search.
        if ((*p == 'N' || *p == 'n') && ReadNumber(p + 1, &value, &after) && value == number) {
            return AddLabel(engine, number, n, 'N') ? n : -1;
        }
    }
    SetStop(context, kStopGotoNotFound);
    return -1;
}

int GotoLabel(EngineRecord* engine, int label, int search)
{
    MachineContext* context = ContextOf(engine);
    // Emptied before the label is checked, so even a failed jump drops the open calls and repeats.
    ClearSubProgramStack(engine);
    if (label < 0) {
        SetStop(context, kStopInvalidSubProgram);
        return 1;
    }
    int line;
    if (search) {
        line = FindLabelLine(engine, label);
        if (line < 0) return 1;
    } else {
        line = FindLabel(engine, label, 'N');
        if (line < 0) {
            // Without the pre-scan (sub-programs off) nothing registered the label: running on with the next
            // line would execute code the program meant to skip.
            SetStop(context, kStopSubProgramsDisabled);
            return 1;
        }
    }
    ProgramFlowRecord& flow = *engine->flow;
    flow.nextLine = line;
    flow.pass = 1;
    flow.inSubProgram = 0;
    return 0;
}

int ScanSubPrograms(EngineRecord* engine)
{
    MachineContext* context = ContextOf(engine);
    if (!engine->labels) ResetProgramFlow(engine);
    ProgressTracker progress;
    StartProgress("Parsing for sub-programs (M98, M99)...", &progress, nullptr, context ? context->clock : nullptr);
    engine->labels->Clear();
    ProgramText* text = context ? context->program : nullptr;
    const std::string delimiters = context ? context->blockDelimiters : std::string();
    const int count = GetProgramLineCount(text);
    char buffer[kProgramLineSize];
    int failed = 0;
    for (int n = 0; n < count && !failed; ++n) {
        GetProgramLine(text, n, buffer);
        const char* p = SkipBlanks(buffer);
        const char* errorAt = p;
        if (*p == 'O' || *p == 'o') {
            double value = -1;
            const char* after = p + 1;
            // The range is checked before the cast to int, which would be undefined for a value
            // beyond 2147483647.
            if (!ReadNumber(p + 1, &value, &after) || value < 0 || value > 2147483647.0) {
                SetStop(context, kStopInvalidSubProgram);
                failed = 1;
            } else if (!AddLabel(engine, static_cast<int>(value), n, 'O')) {
                failed = 1;
            }
            // The scan goes on behind the number, so an M99 P on the O line itself is still seen.
            p = after;
        }
        // Stops at the closing zero or a line end. The unsigned cast keeps bytes above 127,
        // negative where char is signed, from ending the line early.
        for (; !failed && static_cast<unsigned char>(*p) > '\r'; ++p) {
            errorAt = p;
            if (!delimiters.empty() && std::strchr(delimiters.c_str(), *p)) break;
            if (*p != 'M' && *p != 'm') continue;
            double code = 0;
            const char* after = nullptr;
            // The number is compared, not its digits: M990 is passed over, while M099 counts as
            // M99.
            if (!ReadNumber(p + 1, &code, &after) || code != 99) continue;
            const char* label = std::strpbrk(after, "Pp");
            if (!label) break;
            double value = 0;
            if (!ReadNumber(label + 1, &value, nullptr)) break;
            errorAt = label;
            if (value < 0 || value > 2147483647.0) {
                SetStop(context, kStopInvalidSubProgram);
                failed = 1;
            } else if (FindLabelLine(engine, static_cast<int>(value)) < 0) {
                failed = 1;
            }
            break;
        }
        StepProgress(&progress, static_cast<int>(std::lround(static_cast<double>(n + 1) * 100.0 / count)));
        // The line stays zero-based while the column starts at 1: an error at buffer offset 4 is
        // column 5.
        if (failed && context) {
            context->currentLine.store(n);
            context->errorColumn = static_cast<int>(errorAt - buffer) + 1;
        }
    }
    EndProgress(&progress);
    return failed;
}
