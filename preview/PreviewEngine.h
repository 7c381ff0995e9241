#pragma once
// What a program that links the engine itself (benchmarks, tests) can ask it
// beyond the five calls of PreviewApi.h.

#include <cstdint>

namespace preview {

struct EngineFigures {
  bool open = false;
  std::uint64_t cellsVisited = 0;  // cells a cut looked at since the view opened
  std::uint64_t cellsLowered = 0;  // cells a cut lowered
  long lines = 0;                  // record lines taken
  double removedVolume = 0;
};

EngineFigures CurrentFigures();

}  // namespace preview
