#pragma once
// A verification window without a screen or a playback thread, for the
// command-line tools: players draw off-screen at its size, and recording never
// waits for a playback that nobody runs.

#include "verify/mill/CVerifyWindow.h"

class HeadlessVerifyWindow : public CVerifyWindow {
 public:
  explicit HeadlessVerifyWindow(int width = 0, int height = 0) { SetClientSize(width, height); }

  void SetClientSize(int width, int height) { client_ = {0, 0, width, height}; }
  VerifyRect ClientRect() const override { return client_; }

  // Nothing plays the records, so nothing is waited for.
  void WaitForVerifyPlayback() override {}
  void VerifyMoveDelay() override {}

 private:
  VerifyRect client_;
};
