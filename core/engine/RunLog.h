#pragma once
// The run log: M22 lines write lines of their own into text files while a program runs. The block (kind 31)
// holds the command's text from its first "(": "(file,options)template". Options after the comma: "A" appends to
// the file instead of starting it anew, "C" closes it after this line. An empty name means the first open file.
// The template's fields are filled in when the block starts, that is when the machine has reached that point:
//   @C part count + 1       @D date MM/DD/YY        @FN program file name     @TA average cycle time
//   @TC current cycle time  @TD time of day 2:07PM  @TL tool number           @TT total run time
//   @X, @Y, ... the axis in program coordinates
// "~~" is a line break, "\t" a tab, "\\" a backslash. An empty template writes the machine's axes ("@X @Y @Z").
// Files stay open for the rest of the run (later commands append to the same stream) and are all closed when it
// ends. A command without "(" or ")" stops the run with code 30, a file that cannot be opened with code 31.

#include <cstdio>
#include <ctime>
#include <string>

#include "core/base/CommandBlock.h"

struct MachineContext;

struct RunLogFile {
    RunLogFile* next = nullptr;
    std::string name;        // as written in the command
    int32_t unused = 0;
    std::FILE* stream = nullptr;
};

RunLogFile* FindRunLogFile(MachineContext* context, const std::string& name);  // case ignored
RunLogFile* OpenRunLogFile(MachineContext* context, const std::string& name, bool append);  // null on failure
void AppendRunLogFile(MachineContext* context, RunLogFile* entry);
void CloseRunLogFile(MachineContext* context, RunLogFile* entry);
void RemoveRunLogFile(MachineContext* context, RunLogFile* entry);
void CloseRunLogFiles(MachineContext* context);

// The template with its fields filled in (no line break at the end); live reads the axes from the controller.
std::string ExpandRunLogLine(MachineContext* context, const std::string& line, bool live);
// Writes the expanded template and a line break. 1.
int WriteRunLogLine(MachineContext* context, RunLogFile* entry, const std::string& line, bool live);
// "0:45", "05:03", "1:02:05", "1:0:05".
std::string FormatDuration(long long seconds);

// The kind-31 handler's own phases (phase 1 writes; the engine marks the node wait-before and exclusive).
int RunLogBlockHandler(void* context, BlockLink* item, int phase);

// Where the date and time of day come from (null: the local time now); for tests.
void SetRunLogTimeSource(std::tm (*source)());
