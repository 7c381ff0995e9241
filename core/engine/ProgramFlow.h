#pragma once
// The routines of program flow that run at queue time (jumps, calls, returns, the end of a pass) and the pre-scan
// of labels before a run, on the engine record's label table and sub-program stack (core/engine/LabelTable.h,
// core/engine/SubProgramStack.h). Errors become the context's stop code (14 to 20; 21 for a jump to a label
// nobody registered).

#include <cstdint>

struct EngineRecord;
struct CommandBlock;
struct MachineContext;

// Stop codes of program flow.
enum FlowStop : uint8_t {
    kStopInvalidSubProgram = 14,
    kStopMainReturn = 15,
    kStopGotoNotFound = 16,
    kStopDuplicateSubProgram = 17,
    kStopTooManySubPrograms = 18,
    kStopMaxDepth = 19,
    kStopSubProgramNotFound = 20,
};

void SetMaxSubs(MachineContext* context, int n);       // at least 5
void SetMaxSubDepth(MachineContext* context, int n);   // at least 5
int GetMaxSubs(const MachineContext* context);
int GetMaxSubDepth(const MachineContext* context);

// Makes the label table and stack at the context's sizes when missing, then: next line 0, depth 0, pass 1, not in
// a sub-program, every label empty.
void ResetProgramFlow(EngineRecord* engine);
int TakeNextLine(EngineRecord* engine);
void SetNextLine(EngineRecord* engine, int line);
int AddLabel(EngineRecord* engine, int number, int line, uint8_t kind);   // 1, or 0 with the stop code set
int FindLabel(EngineRecord* engine, int number, uint8_t kind);
void ClearSubProgramStack(EngineRecord* engine);
int CallSubProgram(EngineRecord* engine, CommandBlock* block);       // kind 10
int ReturnFromSubProgram(EngineRecord* engine, CommandBlock* block); // kind 11
int EndProgramPass(EngineRecord* engine, CommandBlock* block);       // kind 12
// The line of an N label, searching the program text when the table does not know it; -1 with stop 15 or 16.
int FindLabelLine(EngineRecord* engine, int number);
// Jumps to an N label: 0 when done; otherwise the stop code is set (14 for a negative label, 21 for a label
// nobody registered when the table alone is asked, 15 or 16 from the search) and the result is 1.
int GotoLabel(EngineRecord* engine, int label, int search);
// The pre-scan: registers O labels and the N labels of M99 P. Nonzero on error (the stop code says which); the
// context's current line and error column then point at it.
int ScanSubPrograms(EngineRecord* engine);
