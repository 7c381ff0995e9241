#pragma once

#include "core/base/GeomLib.h"

// The process's geometry tolerance as the control programs set it (a machine INI without "Tolerance"), for one
// test: the tests' own processes otherwise keep the library's initial, far finer tolerance.
struct ProgramTolerance {
    ProgramTolerance() { SetTolerance(kDefaultTolerance); }
    ~ProgramTolerance() { SetTolerance(kInitialTolerance); }
    ProgramTolerance(const ProgramTolerance&) = delete;
    ProgramTolerance& operator=(const ProgramTolerance&) = delete;
};
