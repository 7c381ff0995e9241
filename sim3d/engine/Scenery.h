#pragma once
// The room a cell stands in: a floor of the cell's size, walls of one metre with a glass band above
// them, an endless land, and a ground marker at the origin, each in a colour or with a texture from
// the resource folder's "Textures" folders.
#include <string>

namespace sim3d {

struct SimContext;

// Destroys the scenery clumps and builds them again from the context's environment. A zero floor
// extent leaves the window without scenery. False when a clump could not be modelled.
bool RebuildScenery(SimContext& ctx);

// Puts the texture file "Textures/<element>/<texture>" on the "Backdrop" (every view's camera),
// "Land", "Wall" or "Floor" (every polygon of its clump) and stores its name. 0 when the file is
// missing (after "Can't find the texture file:\n" and the path) or the element is none of these.
int SetObjectTexture(SimContext& ctx, const std::string& element, const std::string& texture);

}  // namespace sim3d
