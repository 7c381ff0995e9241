#pragma once
// Writing a picture as an uncompressed 24-bit BMP, the format the shape path's textures are read in:
// the stand-in generators draw their labels and panels with it.
#include "gfx/Vec3.h"

#include <string>
#include <vector>

namespace gfx {

// Pixels row by row from the top, width * height of them, components 0 to 1. False when the file
// could not be written or the sizes do not match the pixels.
bool writeBmp24(const std::string& path, int width, int height, const std::vector<Color>& pixels);

}  // namespace gfx
