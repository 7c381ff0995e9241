#pragma once
// The recording the solid benchmarks cut: the moves of bench/programs/big100k.ngc (or WKAV_BENCH_PROGRAM),
// verified once on the simulated machine as the verification window records them (ncrun --verify --record),
// with a 7.25-inch square stock holding the program, and the yardstick's time (`rs274 -g PROGRAM /dev/null`,
// the best of three; 0 where rs274 is not installed).

#include <filesystem>
#include <string>

#include "verify/mill/VerifySettings.h"

struct BigRecording {
  std::filesystem::path folder;  // also the data folder: the engine's project file (1024 cells) is there
  std::string recording;
  VerifySettings settings;
  double yardstickSeconds = 0;
  bool ready = false;

  static BigRecording& Get();

 private:
  BigRecording();
  ~BigRecording();
};
