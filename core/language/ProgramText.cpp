/*
 * Gives the engine a program's text as numbered lines, whichever server holds it, and passes texts
 * to the operator. A ProgramText owns one text server at a time; creation, view and string all end
 * in SetTextServer, which swaps the server and takes its line count. GetProgramLine checks line
 * numbers against that stored count. The ring of strings is separate state, shared by all callers
 * under one lock.
 */
#include "core/language/ProgramText.h"

#include "core/base/IOperator.h"
#include "core/language/CTSEdit.h"
#include "core/language/CTSTedra.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>

// Defined here, where CTextServer is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
ProgramText::ProgramText() = default;
ProgramText::~ProgramText() = default;

ProgramText* CreateProgramText()
{
    auto* text = new (std::nothrow) ProgramText();
    if (!text) return nullptr;
    auto* server = new (std::nothrow) CTSEdit();
    if (!server || !server->CreateHiddenEdit()) {
        delete server;
        delete text;
        return nullptr;
    }
    SetTextServer(text, server);
    return text;
}

void FreeProgramText(ProgramText* text) { delete text; }

void SetTextServer(ProgramText* text, CTextServer* server)
{
    // The server belongs to this call from the start, so without a record to hold it, it is
    // deleted here.
    if (!text) {
        delete server;
        return;
    }
    text->server.reset(server);
    text->lineCount = server ? server->GetLineCount() : 1;
}

void SetProgramTextView(ProgramText* text, ITedraView* view)
{
    SetTextServer(text, view ? new (std::nothrow) CTSTedra(view) : nullptr);
}

void SetProgramTextString(ProgramText* text, const char* content)
{
    SetProgramTextString(text, std::string_view(content ? content : ""));
}

void SetProgramTextString(ProgramText* text, std::string_view content)
{
    SetTextServer(text, new (std::nothrow) CTSTedra(content));
}

int GetProgramLineCount(const ProgramText* text) { return text && text->server ? text->lineCount : 1; }

int GetProgramLine(ProgramText* text, int line, char* buffer)
{
    if (!buffer) return 0;
    buffer[0] = '\0';
    if (!text || !text->server || line < 0 || line >= text->lineCount) return 0;
    int count = text->server->GetLine(line, buffer, kProgramLineSize - 1);
    count = std::clamp(count, 0, kProgramLineSize - 1);
    buffer[count] = '\0';
    return count;
}

void SelectAllProgramText(ProgramText* text)
{
    if (text && text->server) text->server->SetSel(0, -1, 1);
}

void DeleteProgramSelection(ProgramText* text)
{
    if (text && text->server) text->server->DeleteSelection();
}

void InsertProgramLine(ProgramText* text, int line, const char* characters)
{
    if (!text || !text->server) return;
    text->server->InsertLine(line, characters ? characters : "");
    // The count is read again because GetProgramLine refuses lines at or beyond the stored one.
    text->lineCount = text->server->GetLineCount();
}

void SendStatusText(const char* text) { Operator().SendStatusText(std::string(text ? text : "")); }

namespace {
constexpr int kRingSize = 32;
std::mutex ringLock;
std::array<std::string, kRingSize> ring;
int ringNext = 0;
}  // namespace

const char* LoadRingString(uint32_t id, char* buffer, size_t size)
{
    std::optional<std::string> found = plat::StringTable::global().find(id);
    std::lock_guard<std::mutex> guard(ringLock);
    // The slot at ringNext is the oldest one handed out. A call with a buffer uses it only as
    // scratch space and leaves ringNext alone, so it uses up no further slot.
    std::string& slot = ring[static_cast<size_t>(ringNext)];
    if (found) slot = *found;
    if (!buffer) {
        ringNext = (ringNext + 1) % kRingSize;
        return slot.c_str();
    }
    if (size > 0) {
        size_t count = std::min(slot.size(), size - 1);
        std::memcpy(buffer, slot.data(), count);
        buffer[count] = '\0';
    }
    return buffer;
}

const char* RingString(uint32_t id) { return LoadRingString(id); }

void SleepMilliseconds(int milliseconds)
{
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
