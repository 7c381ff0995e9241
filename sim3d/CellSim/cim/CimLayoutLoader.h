#pragma once
// Opening a CIM layout (".K5Q") in CIM simulation: its objects and conveyors, the log file the
// layout asks for, and its CIM settings (step counts, approach points and angles).
#include "sim3d/CellSim/cim/CimState.h"

#include <string>

namespace sim3d {

int LoadCimLayout(SimContext& ctx, CimState& cim, const std::string& path);
// The settings of the layout (read also by the loader).
CimSettings ReadCimSettings(const std::string& path);

}  // namespace sim3d
