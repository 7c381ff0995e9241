#pragma once
// Lengths are kept in inches; on a millimetre machine the operator sees and types them in millimetres.

#include "core/context/MachineContext.h"

inline constexpr double kMillimetresPerInch = 25.4;

// 25.4 on a millimetre machine, else 1: inches times this are what the operator sees.
inline double ShownUnitsPerInch(const MachineContext* context)
{
    return context && context->units.load() == 1 ? kMillimetresPerInch : 1.0;
}

// The unit text shown beside a length field: "mm" on a millimetre machine, else "inch".
inline const char* ShownLengthUnit(const MachineContext* context)
{
    return context && context->units.load() == 1 ? "mm" : "inch";
}
