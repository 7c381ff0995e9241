#pragma once
// The solid player of the solid benchmarks: the benchmark's tool (a 0.25-inch flat or ball tool) in place of every
// tool the recording names.

#include <filesystem>
#include <utility>

#include "verify/mill/CSolidPlayer.h"

class BenchPlayer : public CSolidPlayer {
 public:
  // shape: 0 flat, 1 ball.
  BenchPlayer(std::filesystem::path folder, int shape) : CSolidPlayer(std::move(folder)), shape_(shape) {}
  int ToolRecord(int, int, int, double, double, double, double) override {
    return CSolidPlayer::ToolRecord(1, 1, shape_, 0.25, 2, 0, 90);
  }

 private:
  int shape_;
};
