#pragma once
// The text form of an object in a layout file: the key "OB%ld" of section "Objects" holds 21 fields
// separated by commas: name, type, internal and external identifier, X, Y, Z of the object's world
// origin, its angle about the vertical axis, the three sizes, placement mode, reach, link,
// uniform-scale flag, solid-text flag, colour, show-text flag, envelope flag (written 0), type index
// and part state.
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Vec3.h"

#include <string>
#include <string_view>

namespace sim3d {

inline constexpr int kObjectLineFields = 21;

struct ObjectLine {
    WyObjectData record = WyObjectData::zeroed();
    gfx::Vec3 position;
    float angle = 0;
    int fields = 0;  // fields present in the line
};

// Tokens are separated by blanks, commas and tabs; a missing integer reads 998 and a missing real
// 999; numbers are read as decimal reals (integers truncated, held to the 32-bit range; text that is
// no number reads 0). Names longer than 31 characters are cut.
ObjectLine ParseObjectLine(std::string_view line);
// The line of an object: blanks, commas and tabs in the name and type are written as '_' so the
// line reads back field by field.
std::string FormatObjectLine(const WyObjectData& record, gfx::Vec3 position, float angle);

}  // namespace sim3d
