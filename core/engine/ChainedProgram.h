#pragma once
// Loading a chained program in place of the running one: the engine asks the message bar (the operator's
// 1240 and 1241) to open the named file as the running program, then, once it has, starts the program's flow
// again from its first line.
//
//   ChainLoadStatus().store(0);
//   RequestChainedProgram(context, "NEXT.NC", &ChainLoadStatus());   // run thread
//   ... the message bar writes 1 (opened) or 2 (failed) into the cell ...
//   if (ChainLoadStatus() == 1) FinishChainedProgram(context);

#include <atomic>

struct MachineContext;

// 1 when the message bar is there (it answers 1240 with kMessageBarPresent) and took the request (1241);
// else 0. The caller sets the cell to 0 first and reads it later; the message bar writes it on its own thread.
int RequestChainedProgram(MachineContext* context, const char* fileName, std::atomic<int>* statusCell);

// Once the cell reads 1: clears the stop code and resets the program flow; with sub-programs enabled (flag
// 0x400) scans the new text, a failure giving stop code 13 and 0. Else 1 while the stop code is still 0.
int FinishChainedProgram(MachineContext* context);

// The process's status cell of chained loads. It lives as long as the process, so an answer that arrives
// after its run has stopped never writes into freed memory.
std::atomic<int>& ChainLoadStatus();
