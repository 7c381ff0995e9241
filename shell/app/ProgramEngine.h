#pragma once
// The machine engine of each control program, over the core's layers: the lathes' (two axes, their tool library,
// cycles, controllers and turret; the Kavlathe's two-range spindle) for Zorlathe and Kavlathe, and for the
// Kavmill and the Pelrouter the reference-switch search of their stepper controller. Installed once at start-up,
// after the core's layers registered and before the machine context is set up.

#include "shell/base/ProgramBuild.h"

void InstallProgramEngine(const ProgramBuild& build);
