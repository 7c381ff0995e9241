#pragma once
// Shape files (".rwx"): a clump hierarchy as text, read and written by this layer.
//
//   shape 1                      first line: format and version
//   # comment                    blank lines and lines starting with '#' are skipped
//   clump                        opens a clump (inside another: its child)
//   tag 2                        clump tag
//   joint m00 m01 m02  m10 m11 m12  m20 m21 m22  m30 m31 m32   joint matrix (last column 0 0 0 1)
//   vertex x y z                 next vertex (numbered from 1 in the clump)
//   color r g b                  surface of the faces that follow, until changed or the clump ends
//   surface ambient diffuse specular
//   opacity o
//   sampling light geometry
//   texture name                 texture by name (rest of the line), "none" for no texture
//   texturemode m
//   face tag n i1 .. in [uv u1 v1 .. un vn]   polygon with its tag, n corners and texture coordinates
//   end                          closes the clump
//
// Keywords ignore case. Numbers are in the C locale. Anything malformed fails the whole file with
// the line number in the error text.
#include "gfx/Clump.h"

#include <string>
#include <string_view>

namespace gfx {

ClumpPtr parseShape(std::string_view text, std::string* error = nullptr);
std::string formatShape(const Clump& clump);

// Reads a shape found through the shape path (case ignored, "\" accepted); null when the file is
// missing, not a regular file, larger than kMaxShapeFileBytes or malformed.
ClumpPtr readShape(const std::string& name, std::string* error = nullptr);
// Writes the clump with its hierarchy to `path` (written to a temporary file, then renamed).
bool writeShape(const std::string& path, const Clump& clump);

}  // namespace gfx
