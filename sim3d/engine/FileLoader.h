#pragma once
// Loading the file a host names, by its kind and the current mode.
#include <string>

namespace sim3d {

struct SimContext;

// By the upper-cased extension: ".3DC" 2 (cell layout), ".K5Q" 1 (CIM layout), ".DMO" 3 (demo
// script), ".3DO" 4, anything else 0.
int FileKindOfPath(const std::string& path);

// Stores the path as the context's layout path and finds the resource folder from it when still
// unknown; returns the kind (3 stores nothing; 0 shows "Unknown type of the file: %s").
int SetLayoutPath(SimContext& ctx, const std::string& path);

// Loads a file in the current render window: a new layout for an empty name (modes 1 and 2), a demo
// script, or a layout by the mode (5.107's loaders; the cell simulation's for CIM layouts). Relative
// names without a folder are taken from the program folder.
int LoadByFileType(const std::string& fileName);
// Sets the global mode, then loads the file.
int Set3DMode(int mode, const std::string& fileName);

}  // namespace sim3d
