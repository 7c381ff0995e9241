#pragma once
// The object types: for each type name the shape file of its look, two bitmaps for its labelled
// faces, the height class it stands at, its reach, its part places, the point where robots serve it
// and the builder that makes its clump. One table per process, in a fixed order of 158 rows; the
// robot and slide-base builders change a few of its values while they run.
#include "gfx/Clump.h"

#include <array>
#include <string>
#include <string_view>

namespace sim3d {

struct SimContext;

// A builder makes an object's clump from the context's pending record at a position (scene metres)
// and a turn about the vertical axis (degrees). It places the clump but does not add it to the
// scene; null means the object is not made and the builder has shown why.
using Builder = gfx::ClumpPtr (*)(SimContext& ctx, gfx::Vec3 position, float angle);

struct ObjectType {
    std::string typeName;   // the key, matched exactly
    std::string shapeFile;  // ".RWX" in the RESOURCE folder; " " or "" for types modelled in code
    std::string bitmap1;    // put on the shape's face tagged 1 (some builders use it as a base name)
    std::string bitmap2;    // put on the face tagged 2
    int level = 1;          // 0 floor, 1 table top, 2 high mount: index into kPlacementHeights
    int alwaysConnectable = 0;
    float reach = 0;        // positive: a robot or device
    Builder builder = nullptr;  // null for "PART"
    int capacity = 1;
    gfx::Vec3 servicePoint;  // where robots take and put parts, relative to the object
};

inline constexpr int kObjectTypeRows = 158;
using ObjectTypeTable = std::array<ObjectType, kObjectTypeRows>;

// Floor, table top, high mount, and a fourth height no row uses.
inline constexpr std::array<float, 4> kPlacementHeights{0.0f, 0.8f, 1.2f, 1.5f};

// The table as it stands at start.
ObjectTypeTable makeObjectTypeTable();

// Row of a type name (exact, case-sensitive, first match), or -1.
int ObjectTypeIndex(std::string_view typeName);
// The row, or null for an index outside the table.
ObjectType* objectTypeRow(int index);

// Replaces the builder of a type (the cell simulation's machine-model builders); false for an
// unknown type.
bool setTypeBuilder(std::string_view typeName, Builder builder);

}  // namespace sim3d
