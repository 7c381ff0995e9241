/*
 * Collects the name of the next program and loads it, as a state machine kept in the block's
 * ChainData. Phase 4 prepares the buffers, phase 1 reads the program line and picks the source of
 * the name, phase 2 runs one Poll step per call until it returns 1, and phase 8 frees the buffer
 * and closes a port in use. Poll first gathers the name from the port or the watched file, then
 * requests the load, then watches the shared status cell for the answer. Failures go through Stop,
 * which only sets the context's stop code; the failing Poll step still returns 0.
 */
#include "core/engine/ChainBlockHandler.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <string_view>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/engine/ChainPort.h"
#include "core/engine/ChainedProgram.h"
#include "core/engine/EngineRecord.h"
#include "core/language/ProgramText.h"
#include "platform/Clock.h"

namespace {

constexpr uint8_t kStopChainFailed = 12;
constexpr uint8_t kStopInvalidPort = 37;
constexpr uint8_t kStopPortNotOpened = 38;
constexpr uint8_t kStopNameTooLong = 39;
constexpr int kFileDeleteDelayMs = 100;

// ChainData's two spare words: in serial mode, whether the opening quote has come; in file mode, the size of
// the first line last seen (the node's deadline then holds when it last changed, in ms).
int32_t& QuoteOpen(ChainData& d) { return d.word1; }
int32_t& SeenLength(ChainData& d) { return d.word2; }

void Stop(MachineContext* context, uint8_t code)
{
    uint8_t none = 0;
    // Exchanges only against 0, so the first stop code survives: a 39 already set is not replaced
    // by a later 12.
    context->stopCode.compare_exchange_strong(none, code);
}

void ShowWaiting(const std::string& text) { Operator().PostRunStatus(0, &text); }
void ClearWaiting() { Operator().PostRunStatus(0, nullptr); }

std::string_view Trim(std::string_view text)
{
    const char* blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    // Blank text has to leave here, because substr with npos as its start would throw.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Takes a name into the block's buffer: false (stop 12) when it is empty or does not fit.
bool TakeName(MachineContext* context, ChainData& d, std::string_view name)
{
    name = Trim(name);
    // At most 259 characters pass after trimming, which leaves the last of the 260 bytes for the
    // terminator.
    if (name.empty() || name.size() >= static_cast<size_t>(kChainNameSize)) {
        Stop(context, kStopChainFailed);
        return false;
    }
    std::memcpy(d.nameBuffer, name.data(), name.size());
    d.nameBuffer[name.size()] = '\0';
    // Moves Poll on from gathering to loading, so it is set only after the buffer holds a whole,
    // terminated name.
    d.nameComplete = 1;
    return true;
}

void Begin(MachineContext* context, ChainData& d)
{
    char line[kProgramLineSize];
    const int length = GetProgramLine(context->program, d.line, line);
    // Any letter case is accepted, but the length must be exactly 4: a line such as COM12 falls
    // through and is taken as a program name.
    if (length == 4 && strncasecmp(line, "COM", 3) == 0 && line[3] >= '0' && line[3] <= '9') {
        const int port = line[3] - '0';
        if (port < 1 || port > 4) {
            Stop(context, kStopInvalidPort);
            return;
        }
        if (!OpenChainPort(port, 520, 260)) {
            Stop(context, kStopPortNotOpened);
            return;
        }
        d.serialMode = 1;
        d.port = port;
        ShowWaiting("Waiting for Chaining filename from COM Port #" + std::to_string(port));
        return;
    }
    // Unlike the port test, this one is case-sensitive.
    if (std::strncmp(line, "CHAIN_FILE", 10) == 0) {
        const std::string_view path = Trim(line + 10);
        if (path.empty()) {
            Stop(context, kStopChainFailed);
            return;
        }
        std::memcpy(d.watchPath, path.data(), path.size());
        d.watchPath[path.size()] = '\0';
        // No file has size -1, so the first size seen, even 0, counts as a change and starts the
        // quiet time.
        SeenLength(d) = -1;
        ShowWaiting("Waiting for Chaining filename from " + std::string(path));
        return;
    }
    TakeName(context, d, line);
}

// One byte from the port: the name between double quotes.
void PollPort(MachineContext* context, ChainData& d)
{
    uint8_t byte = 0;
    if (!ReadChainByte(&byte)) return;
    // The buffer carries the progress from call to call: its terminator marks where the next byte
    // goes, which is why phase 4 empties it.
    const size_t length = std::strlen(d.nameBuffer);
    if (byte == '"') {
        if (!QuoteOpen(d)) {
            QuoteOpen(d) = 1;
            return;
        }
        ClearWaiting();
        TakeName(context, d, std::string_view(d.nameBuffer, length));
        return;
    }
    if (!QuoteOpen(d)) return;
    // A name of 257 characters is still good if the next byte is the closing quote; any other byte
    // there stops the run.
    if (length >= static_cast<size_t>(kChainSerialNameMax)) {
        Stop(context, kStopNameTooLong);
        return;
    }
    d.nameBuffer[length] = static_cast<char>(byte);
    d.nameBuffer[length + 1] = '\0';
}

// The watched file's first line, once it is complete. A writer may still be writing the file when it opens.
void PollFile(MachineContext* context, QueueNode* node, ChainData& d)
{
    std::FILE* file = std::fopen(d.watchPath, "rb");
    if (!file) return;
    char text[kChainNameSize];
    const size_t count = std::fread(text, 1, sizeof text, file);
    std::fclose(file);

    size_t end = 0;
    while (end < count && text[end] != '\n' && text[end] != '\r') ++end;
    if (end >= static_cast<size_t>(kChainNameSize)) {
        // 260 characters or more: a name cannot be that long; the file stays for the operator to look at.
        Stop(context, kStopChainFailed);
        return;
    }
    if (end == count) {
        // No line break yet: taken only once the file has stopped growing.
        const int64_t now = ContextNowMs(context);
        // Each change of size restarts the quiet time. With 8 bytes first seen at 5000 ms, a poll
        // at 5400 still waits and one at 6000 takes the name. An empty file is never taken.
        if (static_cast<int32_t>(count) != SeenLength(d)) {
            SeenLength(d) = static_cast<int32_t>(count);
            node->deadline = now;
            return;
        }
        if (count == 0 || now - node->deadline < kChainFileQuietMs) return;
    }
    ContextClock(context).sleepFor(std::chrono::milliseconds(kFileDeleteDelayMs));
    std::remove(d.watchPath);
    // The empty path keeps Poll from opening the file again, also when TakeName refuses the name.
    d.watchPath[0] = '\0';
    ClearWaiting();
    TakeName(context, d, std::string_view(text, end));
}

int Poll(MachineContext* context, QueueNode* node, ChainData& d)
{
    if (!d.nameComplete) {
        if (d.serialMode)
            PollPort(context, d);
        else if (d.watchPath[0])
            PollFile(context, node, d);
        return 0;
    }
    std::atomic<int>& status = ChainLoadStatus();
    if (!d.chainStarted) {
        // The cell is shared by the whole process and may still hold the answer to an earlier
        // load. It is cleared before the request, since clearing it afterwards could wipe out a
        // quick answer.
        status.store(0);
        if (!RequestChainedProgram(context, d.nameBuffer, &status))
            Stop(context, kStopChainFailed);
        else
            d.chainStarted = 1;
        return 0;
    }
    d.chainStatus = status.load();
    if (d.chainStatus == 0) return 0;
    // When the sub-program scan has already stored 13, Stop leaves that code in place; 12 only
    // fills an empty one.
    if (d.chainStatus == 2 || !FinishChainedProgram(context)) {
        Stop(context, kStopChainFailed);
        return 0;
    }
    return 1;
}

}  // namespace

int ChainBlockHandler(void* context, BlockLink* item, int phase)
{
    // Answered before the node's block is touched.
    if (phase == 6 || phase == 7) return 1;
    MachineContext* c = static_cast<MachineContext*>(context);
    QueueNode* node = static_cast<QueueNode*>(item);
    ChainData& d = node->block->chain;
    switch (phase) {
    case 4:
        node->flags |= kNodePause | kNodeExclusive;
        // Kept until phase 8, so a repeated phase 4 reuses the buffer.
        if (!d.nameBuffer) d.nameBuffer = new char[kChainNameSize];
        d.nameBuffer[0] = '\0';
        d.watchPath[0] = '\0';
        return 1;
    case 1:
        if (d.nameBuffer) Begin(c, d);
        return 1;
    case 2:
        // Without a name buffer there is nothing to wait for, and the block counts as done.
        return d.nameBuffer ? Poll(c, node, d) : 1;
    case 8:
        delete[] d.nameBuffer;
        d.nameBuffer = nullptr;
        if (d.serialMode) CloseChainPort();
        return 1;
    default:
        return 1;
    }
}
