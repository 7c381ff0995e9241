#pragma once
// The machine engine of the lathe programs: what InstallLatheEngine changes in the process's engine before the
// machine context is set up.
//
//   two axes, Z (axis 0, the spindle's) and X (axis 1), with or without an INI; the code file "Lathe.cod"
//   the lathe tool library answers the tool routines (lathe/LatheTools.h)
//   the interpreter's lathe groups and cycles (lathe/LatheInterpreter.h, lathe/LatheCycles.h)
//   the lathe builds of the controllers (lathe/LatheController.h)
//   the turret in the place of the mills' tool changer (lathe/Turret.h)
//
//   RegisterMachineConfig(); RegisterInterpreterExtensions(); ...   // the core's layers, as every program
//   InstallLatheEngine(ZorlatheModel());                             // then the lathe's over them
//   InitMachineContext(&context, type);

#include "lathe/LatheController.h"

LatheModel ZorlatheModel();
void InstallLatheEngine(const LatheModel& model);
// Puts the mills' engine back (the build's tables, the tool routines, the tool changer's place); for tests.
void RemoveLatheEngine();
