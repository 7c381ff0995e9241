#pragma once
// What the part builders share with other code: the colour operations of the dispatch interface and
// the CIM commands, the vise of the CNC machine models, and the width of a lettering glyph.
#include "gfx/Clump.h"

#include <cstdint>
#include <string>

namespace sim3d {

struct SimContext;

// Colours every polygon of the object itself (not its parts); 0 without the object. No redraw.
int SetObjectColor(SimContext& ctx, int intId, std::int32_t colorRef);
// Colours the whole hierarchy of the object found by external identifier, unless it has a part
// tagged 101 (then nothing changes and the result is still 1).
int SetObjectColorByExtId(SimContext& ctx, int extId, std::int32_t colorRef);

// The vise of a CNC machine model (kind 0 empty, 1 manual, 2 pneumatic, 3 single pneumatic) hung
// under the parent at the origin moved by the layout's "General"/"ViseX" and "ViseY" (millimetres);
// tagged 200. Null for another kind or a missing shape.
gfx::Clump* AddVise(SimContext& ctx, gfx::Clump& parent, int kind, gfx::Vec3 origin);

// The width of a glyph shape: the seventh item of its third line (its last character dropped),
// from 0 to 1000; -1 otherwise.
float ReadGlyphWidth(const std::string& glyphFile);

}  // namespace sim3d
