#pragma once
// The interpreter of host commands in the cell-simulation and process-control modes, and the general
// commands every simulation mode accepts. Texts arrive upper-cased. Commands owned by the cell
// simulation go to the handlers of EngineGlobals::cellCommands.
#include "sim3d/engine/CellCommandTable.h"

#include <string>
#include <string_view>

namespace sim3d {

struct SimContext;

// "%s %d" and up to 16 values.
CellCommand ScanCellCommand(std::string_view text);

// The result of the command's handler; a nonzero result asks the caller for a redraw.
int ExecCellCommand(SimContext& ctx, std::string_view text);
int ExecGeneralCommand(SimContext& ctx, std::string_view text);

}  // namespace sim3d
