#include "verify/CVerifyWindow.h"

#include <chrono>

#include "core/context/MachineContext.h"

int VerifySpeedDelayMs(int speedIndex) {
  static constexpr int kDelays[13] = {2000, 1024, 512, 256, 128, 64, 32, 16, 8, 4, 2, 1, 0};
  if (speedIndex < 0) speedIndex = 0;
  if (speedIndex > 12) speedIndex = 12;
  return kDelays[speedIndex];
}

void CVerifyWindow::RestartPlayback() {
  SetPauseFlag(true);
  ResetDataReady();
}

void CVerifyWindow::WaitForVerifyPlayback() {
  // A stop ends the wait too: a playback thread that has gone (program exit)
  // or stopped must not hold the run thread once the operator stops the run.
  MachineContext* context = GetMachineContext();
  while (IsVerifyDataPending()) {
    if (context && context->stopCode.load() != 0) return;
    Clock().sleepFor(std::chrono::milliseconds(1));
  }
}

void CVerifyWindow::VerifyMoveDelay() {
  const int ms = VerifySpeedDelayMs(settings_.speedIndex);
  if (ms > 0) Clock().sleepFor(std::chrono::milliseconds(ms));
}
