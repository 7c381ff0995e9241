/*
 * Writes a program's own lines into text files while it runs. At phase 1 the block handler splits
 * the command into file name, options and template, then finds the named file in the context's
 * list or opens it. It brings the machine position up to date, expands the template in one pass
 * and writes the result with a flush. The open files form a linked list hanging from the context,
 * in the order of opening, and stay there until a command closes one or all are closed together. A
 * bad command or a failed open sets a stop code instead.
 */
#include "core/engine/RunLog.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <strings.h>

#include "core/base/StopCodes.h"
#include "core/base/SupportRoutines.h"
#include "core/context/MachineContext.h"
#include "core/engine/EngineRecord.h"
#include "core/language/ProgramText.h"
#include "platform/Clock.h"

namespace {

// Feeds only the date and time of day; durations come from the context's clock.
std::tm (*g_timeSource)() = nullptr;

std::tm LocalNow()
{
    if (g_timeSource) return g_timeSource();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Gives a reference into the context's untyped field, so callers can assign the head or take its
// address as the first link.
RunLogFile*& Head(MachineContext* context) { return reinterpret_cast<RunLogFile*&>(context->runLog); }

// The result is subtracted from times kept in runTiming, so both must come from the same clock.
long long NowSeconds(MachineContext* context)
{
    plat::Clock& clock = context->clock ? *context->clock : plat::SystemClock::instance();
    return std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
}

void StopWith(MachineContext* context, uint8_t code)
{
    uint8_t none = 0;
    // Stores the code only where none is set yet, so the first reason for a stop is kept.
    context->stopCode.compare_exchange_strong(none, code);
}

std::string Trimmed(const char* begin, const char* end)
{
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
    return std::string(begin, end);
}

// The offset is in the same units as the stored position, so it comes off before any scaling. The
// axis at index 3 is scaled by degreesPerUnit and never by 25.4. With units 1, position 1.5 and
// offset 0.5 on another axis give 25.4.
std::string AxisText(MachineContext* context, int axis, bool live)
{
    double value = live ? ReadAxisPosition(context, axis) : context->axes[static_cast<size_t>(axis)].position.load();
    value -= context->activeOffset[static_cast<size_t>(axis)];
    if (axis == 3)
        value *= context->degreesPerUnit;
    else if (context->units.load() == 1)
        value *= 25.4;
    char text[64];
    std::snprintf(text, sizeof text, "%lf", value);
    return TrimNumberText(text);
}

int AxisOfLetter(MachineContext* context, char letter)
{
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (int i = 0; i < context->axisCount && i < 4; ++i)
        if (std::toupper(context->axes[static_cast<size_t>(i)].letter) == upper) return i;
    return -1;
}

std::string TimeOfDay()
{
    const std::tm now = LocalNow();
    const int hour = now.tm_hour;
    // Hour 0 shows as 12 and hour 14 as 2; the width of two puts a blank before a single digit.
    const int shown = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
    char text[48];
    std::snprintf(text, sizeof text, "%2d:%02d%cM", shown, now.tm_min, hour < 12 ? 'A' : 'P');
    return text;
}

std::string Date()
{
    const std::tm now = LocalNow();
    char text[48];
    // tm_mon counts from 0 and tm_year from 1900, so 124 becomes 24.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", now.tm_mon + 1, now.tm_mday, now.tm_year % 100);
    return text;
}

}  // namespace

void SetRunLogTimeSource(std::tm (*source)()) { g_timeSource = source; }

// Minutes get two digits unless they are zero, which prints as a single 0: 303 seconds give
// "05:03", 3605 give "1:0:05". Negative input counts as 0.
std::string FormatDuration(long long seconds)
{
    if (seconds < 0) seconds = 0;
    const long long h = seconds / 3600, m = seconds / 60 % 60, c = seconds % 60;
    std::string text;
    if (h != 0) text += std::to_string(h) + ":";
    char part[16];
    if (m != 0)
        std::snprintf(part, sizeof part, "%02lld", m);
    else
        std::snprintf(part, sizeof part, "0");
    text += part;
    std::snprintf(part, sizeof part, ":%02lld", c);
    return text + part;
}

RunLogFile* FindRunLogFile(MachineContext* context, const std::string& name)
{
    for (RunLogFile* entry = Head(context); entry; entry = entry->next)
        if (strcasecmp(entry->name.c_str(), name.c_str()) == 0) return entry;
    return nullptr;
}

// The new entry is not in the list yet; the caller owns it until AppendRunLogFile links it.
RunLogFile* OpenRunLogFile(MachineContext*, const std::string& name, bool append)
{
    std::FILE* stream = std::fopen(name.c_str(), append ? "a" : "w");
    if (!stream) return nullptr;
    auto* entry = new RunLogFile;
    entry->name = name;
    entry->stream = stream;
    return entry;
}

// Adds at the tail, so the head stays the file opened earliest, which an empty name selects.
void AppendRunLogFile(MachineContext* context, RunLogFile* entry)
{
    RunLogFile** link = &Head(context);
    while (*link) link = &(*link)->next;
    entry->next = nullptr;
    *link = entry;
}

// Leaves the entry in place with a null stream, so a second close does nothing and later writes to
// it are skipped.
void CloseRunLogFile(MachineContext*, RunLogFile* entry)
{
    if (entry && entry->stream) std::fclose(entry->stream);
    if (entry) entry->stream = nullptr;
}

void RemoveRunLogFile(MachineContext* context, RunLogFile* entry)
{
    // Walking the links instead of the entries lets the head be removed like any other. An entry
    // not in the list is left alone. The stream is not closed here, so CloseRunLogFile has to come
    // first.
    for (RunLogFile** link = &Head(context); *link; link = &(*link)->next) {
        if (*link != entry) continue;
        *link = entry->next;
        delete entry;
        return;
    }
}

void CloseRunLogFiles(MachineContext* context)
{
    RunLogFile* entry = Head(context);
    Head(context) = nullptr;
    while (entry) {
        // Read before the delete, since the entry is gone afterwards.
        RunLogFile* next = entry->next;
        CloseRunLogFile(context, entry);
        delete entry;
        entry = next;
    }
}

// Text put in for a field is not scanned again. A field letter that matches nothing vanishes
// together with its "@".
std::string ExpandRunLogLine(MachineContext* context, const std::string& line, bool live)
{
    const int32_t partCount = context->runTiming[1];
    const long long now = NowSeconds(context);
    std::string out;
    out.reserve(line.size() + 32);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (c == '~' && next == '~') {
            out += '\n';
            ++i;
        } else if (c == '\\' && next == 't') {
            out += '\t';
            ++i;
        } else if (c == '\\' && next == '\\') {
            out += '\\';
            ++i;
        } else if (c != '@') {
            out += c;
        } else if (next == '\0') {
            break;
        } else {
            ++i;  // the field letter is consumed with the "@"
            const char field = static_cast<char>(std::toupper(static_cast<unsigned char>(next)));
            const char second = i + 1 < line.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(line[i + 1]))) : '\0';
            if (field == 'C') {
                // A count of 4 shows as 5.
                out += std::to_string(partCount + 1);
            } else if (field == 'D') {
                out += Date();
            } else if (field == 'F') {
                if (second == 'N') {
                    ++i;
                    if (context->program) out += FileNamePart(context->program->name);
                }
            } else if (field == 'T') {
                const auto& timing = context->runTiming;
                std::string text;
                bool known = true;
                switch (second) {
                // Without a finished count there is nothing to divide by. A total of 600 seconds
                // over 4 gives "02:30".
                case 'A': text = partCount ? FormatDuration(timing[2] / partCount) : "??:??"; break;
                case 'C': text = FormatDuration(now - timing[0]); break;
                case 'D': text = TimeOfDay(); break;
                case 'L': text = std::to_string(context->currentTool.load()); break;
                case 'T': text = FormatDuration(now - timing[3]); break;
                default: known = false; break;
                }
                // The second letter is used up only when it names a field; otherwise it stays in
                // the output as plain text.
                if (known) {
                    ++i;
                    out += text;
                }
            } else if (int axis = AxisOfLetter(context, next); axis >= 0) {
                // C, D, F and T are tested first, so an axis with one of those letters is not
                // reached.
                out += AxisText(context, axis, live);
            }
        }
    }
    return out;
}

int WriteRunLogLine(MachineContext* context, RunLogFile* entry, const std::string& line, bool live)
{
    const std::string text = ExpandRunLogLine(context, line, live) + "\n";
    if (entry && entry->stream) {
        std::fwrite(text.data(), 1, text.size(), entry->stream);
        // Flushed per line, so the text does not wait in the stream's buffer until the file is
        // closed.
        std::fflush(entry->stream);
    }
    return 1;
}

int RunLogBlockHandler(void* context, BlockLink* item, int phase)
{
    if (phase != 1) return 1;
    MachineContext* c = static_cast<MachineContext*>(context);
    const CommandBlock* block = static_cast<QueueNode*>(item)->block;
    const char* text = block->runLog.text;
    const char* open = std::strchr(text, '(');
    const char* close = open ? std::strchr(open + 1, ')') : nullptr;
    if (!open || !close) {
        StopWith(c, kStopRunLogFormat);
        return 1;
    }
    // The search stops at the ")", so a comma in the template is not taken for the start of the
    // options.
    const char* comma = static_cast<const char*>(std::memchr(open + 1, ',', static_cast<size_t>(close - open - 1)));
    bool append = false, closeAfter = false;
    if (comma) {
        for (const char* p = comma + 1; p < close; ++p) {
            const char o = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
            if (o == ',') continue;
            if (o == 'A') append = true;
            else if (o == 'C') closeAfter = true;
            else break;
        }
    }
    const std::string name = Trimmed(open + 1, comma ? comma : close);
    RunLogFile* entry = nullptr;
    if (!name.empty()) {
        // A file already open keeps its stream, and the append option then has no effect.
        entry = FindRunLogFile(c, name);
        if (!entry) {
            entry = OpenRunLogFile(c, name, append);
            if (!entry) {
                StopWith(c, kStopRunLogOpen);
                return 1;
            }
            AppendRunLogFile(c, entry);
        }
    } else {
        entry = Head(c);
        if (!entry) {
            StopWith(c, kStopRunLogOpen);
            return 1;
        }
    }
    std::string line = close + 1;
    // A blank template becomes the letters of up to four axes, such as "@X @Y @Z".
    if (Trimmed(line.data(), line.data() + line.size()).empty()) {
        line.clear();
        for (int i = 0; i < c->axisCount && i < 4; ++i) {
            if (i) line += ' ';
            line += '@';
            line += static_cast<char>(c->axes[static_cast<size_t>(i)].letter);
        }
    }
    // Must precede the expansion, which reads the axis positions.
    UpdateMachinePosition(c);
    WriteRunLogLine(c, entry, line, block->runLog.value != 0);
    if (closeAfter) {
        CloseRunLogFile(c, entry);
        // Deletes the entry, so the close comes before it. A later command with this name opens
        // the file afresh, emptying it unless "A" is given.
        RemoveRunLogFile(c, entry);
    }
    return 1;
}
