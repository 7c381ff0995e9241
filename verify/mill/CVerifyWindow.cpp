#include "verify/mill/CVerifyWindow.h"

#include <chrono>

#include "core/context/MachineContext.h"
#include "platform/NamedEvent.h"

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
  // A stop or the program's exit ends the wait too: a playback thread that has
  // gone or stopped must not hold the run thread.
  MachineContext* context = GetMachineContext();
  const std::shared_ptr<plat::Event> exit = plat::openNamedEvent(plat::kAppExitEventName);
  while (IsVerifyDataPending()) {
    if (context && context->stopCode.load() != 0) return;
    if (exit && exit->isSet()) return;
    Clock().sleepFor(std::chrono::milliseconds(1));
  }
}

void CVerifyWindow::VerifyMoveDelay() {
  const int ms = VerifySpeedDelayMs(settings_.speedIndex);
  if (ms > 0) Clock().sleepFor(std::chrono::milliseconds(ms));
}
