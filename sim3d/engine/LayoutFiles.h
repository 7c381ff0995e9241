#pragma once
// Layout files (INI form): the world reset before every load, the environment (backdrop, floor,
// walls, land and the floor size), the cameras, the objects of section "Objects", the cell loader
// with its log file, and saving.
#include <array>
#include <cstdint>
#include <string>

namespace sim3d {

struct SimContext;

// Empties the world and reads the environment and cameras of the layout (defaults for a file that does
// not exist). With draw false (a context being destroyed) nothing is drawn.
int ResetWorld(SimContext& ctx, const std::string& path, bool draw = true);
// Reads the sixteen environment keys and "FloorSize" of section "General", applies the backdrop and
// rebuilds the scenery.
int ReadEnvironment(SimContext& ctx, const std::string& path);
// The backdrop of every camera: the picture, the colour, or grey 0.8 when not shown.
void ApplyBackdrop(SimContext& ctx);

// Set3DEnvironment's record: four groups (backdrop, floor, wall, land) of show flag, is-picture flag,
// colour and texture name.
struct EnvironmentGroup {
    int show = 0, isPicture = 0;
    std::int32_t color = 0;
    std::string texture;
};
using EnvironmentRecord = std::array<EnvironmentGroup, 4>;
int SetEnvironment(SimContext& ctx, const EnvironmentRecord& record);
int SetFloorSize(SimContext& ctx, float x, float z);

// Loads the objects of the layout in the current render window; 0 without a context.
int LoadSetupLayout(const std::string& path);
// Cell simulation: the objects, then the cell sections and the log file.
int LoadCellLayout(const std::string& path);
// Writes the objects, floor size, textures and cameras; 0 without a context or for an unknown kind.
int SaveLayout(const std::string& path);
int SaveCameraPos();
int SaveCameraPosExt(const std::string& section);

}  // namespace sim3d
