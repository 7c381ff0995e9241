#pragma once
// Stand-in shapes and pictures of the CIM cell and the process displays, with the tags and names the
// CIM cell reads: the arm robot for CIM cells ("WY9CIM.RWX"), a storage rack, the storage systems
// ("SQRAS.RWX", "ASRS36.RWX", "ASRS72.RWX"), the pneumatic station ("PNEUST.RWX"), the glue station
// ("GLUE.RWX"), the welding station ("WELDST.RWX"), a small CNC machine cabinet with its status pictures, the error and station pictures, the three process gauges and the
// process line, and the digit pictures of the gauges. Written into a RESOURCE folder.
#include <string>

namespace sim3d {

// Writes every stand-in into the folder (which must exist); false when one could not be written.
bool WriteCimStandInShapes(const std::string& folder);

}  // namespace sim3d
