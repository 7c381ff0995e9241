#pragma once
// A replay of the solid benchmarks: the recording read from its start, record by record, through the benchmark's
// solid player (BenchPlayer.h) as the verification window's playback reads it.

#include "BenchPlayer.h"
#include "BigRecording.h"
#include "verify/mill/CReadOnlyRecorder.h"
#include "verify/mill/CVerifyWindow.h"

// The number of records read, or the reason the replay stopped (then error is set). atEnd(player) runs at the end
// while the player is still there.
template <class AtEnd>
long ReplayBenchRecording(const BigRecording& bench, CVerifyWindow& window, int shape, const char*& error,
                          AtEnd atEnd) {
  CReadOnlyRecorder recorder(bench.recording, &window);
  BenchPlayer player(bench.folder, shape);
  player.SetSetup(bench.settings);
  recorder.SetPlayer(&player);
  error = nullptr;
  if (!recorder.Reset()) {
    error = "the player did not reset";
    return 0;
  }
  long position = 0, records = 0;
  double point[3] = {0, 0, 0.5};
  do {
    if (!recorder.ReadVerifyRecord(position, point)) {
      error = "a record was refused";
      return records;
    }
    ++records;
  } while (position != 0);
  atEnd(player);
  return records;
}
