#pragma once
// A small interpreter for executor tests: the mill's code file, a parse state,
// an interpreter state on a four-axis inch machine at the origin, and stand-in
// transforms (machine = program + total offset) in place of the transform layer.
#include <memory>
#include <string>
#include <vector>

#include "core/base/AxisVector.h"
#include "core/context/MachineContext.h"
#include "core/language/CodeTable.h"

struct InterpreterState;
struct ParseState;
struct BlockList;

class ExecutorRig {
public:
  ExecutorRig();
  ~ExecutorRig();
  ExecutorRig(const ExecutorRig&) = delete;
  ExecutorRig& operator=(const ExecutorRig&) = delete;

  // Parses and executes one line; the trace of the blocks it made goes to `trace`.
  int Run(const std::string& line, std::vector<std::string>* trace = nullptr);
  // Runs lines, stopping at the first error, which is returned; the trace is the last line's.
  int RunAll(const std::vector<std::string>& lines, std::vector<std::string>* trace = nullptr);

  std::unique_ptr<CodeTable> table;
  ParseState* parse = nullptr;
  InterpreterState* state = nullptr;
  BlockList* output = nullptr;
  std::vector<double> registers;
  std::vector<CodeHook> hooks;
  std::vector<std::string> transformCalls;  // "scaling 1", "rotation 0", ...
};

// One block as a line of text: its kind name and the data of that kind.
std::string TraceBlock(const struct CommandBlock* block);
