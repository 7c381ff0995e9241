#pragma once
// The runner behind ncrun: sets up a machine context with the controller --controller names (the simulated one, or
// the stepper controller over an emulated card: NcRunMachine.h) on a virtual clock that jumps over every wait (a
// simulated hour of machining takes well under a second), loads the program, runs, verifies or estimates it on
// the real run thread with the core's machine poll, and prints what the operator would have seen and where the
// machine ended:
//
//   trace: line 3 kind 3 feed X1.0000 Y-2.0000       (--trace: one line per executed block)
//   message: Setting Z-Axis Reference Position       (the message bar's texts)
//   box: Normal Program Stop                          (message boxes)
//   stop: 1 Normal Program Stop
//   machine: X1.0000 Y-2.0000 Z0.0000
//   program: X1.0000 Y-2.0000 Z0.0000
//   estimate: Estimated Time (HH:MM:SS):	00:01:06     (--estimate)
//
// A run that stops on a program error reports the error with its line and column:
//   stop: 28 Unknown Code at line 4 column 5

#include <iosfwd>

#include "tools/ncrun/NcRunOptions.h"

// The exit status: 0 when the run ended with "Normal Program Stop", 1 for any other stop, 2 when the machine or
// the program could not be set up, 3 when the run did not end in time.
int RunNcProgram(const NcRunOptions& options, std::ostream& out, std::ostream& err);
