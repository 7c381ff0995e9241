#pragma once
// ProgramText: the text of the program the engine runs, read line by line through a text server that it owns.
// Also the two routines that talk to the operator everywhere: the status text and the ring of 32 strings of the
// string table.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

class CTextServer;
class ITedraView;

constexpr int kProgramLineSize = 128;    // a line as the engine reads it: 127 characters and the terminator
constexpr int kProgramNameSize = 260;

struct ProgramText {
    std::unique_ptr<CTextServer> server;
    int32_t lineCount = 1;
    char name[kProgramNameSize] = {};

    ProgramText();
    ~ProgramText();
};

// A record over a new private edit buffer; null when either cannot be made.
ProgramText* CreateProgramText();
void FreeProgramText(ProgramText* text);
// Deletes the current server and attaches the given one (or none), taking its line count (1 without one).
void SetTextServer(ProgramText* text, CTextServer* server);
// A snapshot server over the view's text, or none for a null view.
void SetProgramTextView(ProgramText* text, ITedraView* view);
// A snapshot server over a text handed over as a string; the string_view form keeps NUL bytes, which the
// engine then refuses with the line that holds them.
void SetProgramTextString(ProgramText* text, const char* content);
void SetProgramTextString(ProgramText* text, std::string_view content);
int GetProgramLineCount(const ProgramText* text);
// At most 127 characters of the line, terminated, into a buffer of kProgramLineSize; a line outside the text, or
// a text without a server, reads as empty. Returns the number of characters (a NUL among them included).
int GetProgramLine(ProgramText* text, int line, char* buffer);
void SelectAllProgramText(ProgramText* text);
void DeleteProgramSelection(ProgramText* text);
void InsertProgramLine(ProgramText* text, int line, const char* characters);

// The status bar text; the operator gets its own copy of the text.
void SendStatusText(const char* text);
// Loads string id into the next ring slot. Without a buffer the slot's text is returned and the ring advances;
// with one the text is copied into it (cut to size - 1) and the buffer is returned. An unknown id leaves the
// slot's previous text. A returned slot stays valid for the next 31 calls.
const char* LoadRingString(uint32_t id, char* buffer = nullptr, size_t size = 0);
const char* RingString(uint32_t id);
void SleepMilliseconds(int milliseconds);
