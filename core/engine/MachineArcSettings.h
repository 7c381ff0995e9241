#pragma once
// The arc settings of the program's machine ("MinDist", "MaxArcRadiiDif", warnings treated as errors), the defaults
// without one. The engine prepares its arcs with them, and the verification pictures draw a recorded arc as a whole
// circle by the same "MinDist" (ArcEndsMeet), so that they show the arcs as the machine cuts them.

#include "core/language/ArcSettings.h"

ArcSettings MachineArcSettings();
