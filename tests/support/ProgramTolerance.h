#pragma once

#include "core/base/GeomLib.h"

// The process's geometry tolerance and near-zero threshold as a control program's start-up sets them (a machine INI
// without "Tolerance": 0.0003 and ten times that), for one test; the ones in force before come back after it. The
// tests' own processes otherwise keep the library's initial, far finer tolerance.
class ProgramTolerance {
public:
    ProgramTolerance() : tolerance_(GetTolerance()), nearZero_(GetNearZero())
    {
        SetTolerance(kDefaultTolerance);
        SetToleranceFactor(kNearZeroFactor);
    }
    ~ProgramTolerance()
    {
        SetTolerance(tolerance_);
        SetToleranceFactor(nearZero_ / tolerance_);
    }
    ProgramTolerance(const ProgramTolerance&) = delete;
    ProgramTolerance& operator=(const ProgramTolerance&) = delete;

private:
    double tolerance_, nearZero_;
};
