#pragma once
// The interpreter of a machine context: its code table, parse state,
// interpreter state, parse error list and the block lists of the interpreter
// step. One record per process, made when the machine context is set up,
// brought into step with the machine at every run start, freed at shut-down.
#include <array>
#include <cstdint>
#include <memory>

#include "core/AxisVector.h"

struct MachineContext;
struct CodeTable;
struct ParseState;
struct InterpreterState;
struct PtrList;
struct BlockList;

// Interpreter flag word bits.
inline constexpr std::uint32_t kInterpNoMoreLines = 0x8;  // a line failed: nothing further is read
inline constexpr std::uint32_t kInterpHasStartLine = 0x20;

inline constexpr int kInterpBlockLists = 5;

struct Interpreter {
  MachineContext* context = nullptr;
  CodeTable* codeTable = nullptr;
  ParseState* parseState = nullptr;
  InterpreterState* state = nullptr;
  PtrList* errors = nullptr;  // ParseError records
  std::array<BlockList*, kInterpBlockLists> lists{};  // the executor appends to the first
  void* handlerTable = nullptr;                       // the machine's, copied at reset
  std::uint32_t flags = 0;
  void* filterTable = nullptr;                        // the machine's, copied at reset
  std::int32_t startLine = 0;
  std::array<std::array<double, 2>, kMaxAxes> softLimits{};  // negative, positive per axis
};

// The process-wide interpreter record.
Interpreter* GetInterpreter();

// Builds the interpreter of the context: the code table named by the context,
// the parse state, the interpreter state with its tool tables, the error list
// and the block lists. 1, or 0 on any failure (nothing is left half made).
int CreateInterpreter(MachineContext* context);
void FreeInterpreter(MachineContext* context);

// Brings the interpreter into step with the machine at the start of a run.
void ResetInterpreter(Interpreter& interpreter);

// Registers CreateInterpreter and FreeInterpreter as the context's interpreter extension points.
void RegisterInterpreterExtensions();
