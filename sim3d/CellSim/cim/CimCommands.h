#pragma once
// The command interpreter of a CIM cell (mode 3): each line is split into its word and up to six
// numbers, a device addressed as its number plus 200 is redirected, and the first row of the command
// table whose word and field count match runs; anything else goes to the general commands. Every
// recognised command but "OPEN" and "CIMRESET" is echoed to the host as a "LINEMSG" text first.
#include "sim3d/CellSim/cim/CimState.h"

#include <string_view>

namespace sim3d {

int ExecCimCommand(SimContext& ctx, std::string_view line);

// The colour of a part created with a colour number (1 to 7 named, others a Windows colour value).
gfx::Vec3 PartColour(int colour);

}  // namespace sim3d
