#pragma once
// The interpreter state as far as the block parser reads it: the option flags
// (optional skip and stop) and the pass count of the current program level.
// The rest of the record (modal and geometric state, offsets, tool tables,
// transforms, compensation) is added to this same record as it is built.
#include <cstdint>

struct ParseState;
struct CodeTable;

// Option flag bits.
inline constexpr std::uint32_t kInterpVerifying = 0x1;
inline constexpr std::uint32_t kInterpReferenceSet = 0x2;
inline constexpr std::uint32_t kInterpOptionalSkip = 0x4;
inline constexpr std::uint32_t kInterpOptionalStop = 0x8;
inline constexpr std::uint32_t kInterpFourthAxisWarned = 0x40;

// The program-flow record: which line is read next and the repeat pass of the
// running program or sub-program.
struct ProgramFlowRecord {
  std::int32_t depth = 0;         // sub-program stack entries in use
  std::int32_t currentLine = 0;   // the line being read
  std::int32_t nextLine = 0;      // the line read next
  std::int32_t pass = 1;          // repeat pass of the current level, from 1
  std::int32_t inSubProgram = 0;  // nonzero while a sub-program runs
};

struct InterpreterState {
  ParseState* parseState = nullptr;
  CodeTable* codeTable = nullptr;
  ProgramFlowRecord flow;
  std::uint32_t optionFlags = 0;
};
