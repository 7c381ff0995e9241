#pragma once
// The object record: the data of every object clump of a scene, and the 144-byte record the host
// reads and writes through the dispatch interface. Its bytes are fixed (hosts read fields by
// offset), so handles of clumps live in it as the 32-bit handles of the graphics layer, never as
// pointers.
//
// Several words serve more than one purpose by object type; the accessors below name the uses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gfx {
class Clump;
}

namespace sim3d {

struct WyObjectData {
    char name[32];               //   0 object name (unique in a scene by convention)
    char typeName[32];           //  32 a row name of the object-type table
    std::int32_t intId;          //  64 internal identifier
    std::int32_t extId;          //  68 external identifier, 0 none
    float size1, size2, size3;   //  72 sizes as the type's builder reads them
    std::int32_t placement;      //  84 placement mode: 0 row level, 1 on top of an object, 2 high mount
    float reach;                 //  88 reach, or the slide length of robots and slide bases
    std::int32_t link;           //  92 capacity, text scale, counts, or the CNC model's own clump handle
    std::int32_t uniformScale;   //  96 uniform-scale flag, or a second type-specific word
    std::int32_t solidText;      // 100 solid-text flag, or the index of the service vertex
    std::int32_t showText;       // 104 label shown
    std::int32_t envelope;       // 108 1 while the working envelope is shown
    std::int32_t typeIndex;      // 112 row in the object-type table
    std::int32_t partState;      // 116 0 to 3: appearance of parts
    std::int32_t linkedObject;   // 120 linked object of a welding station, or a part handle
    std::int32_t reserved[4];    // 124 reserved; the last takes the clump handle in GetObjectDataName
    std::int32_t color;          // 140 Windows colour value (red in the low byte), -1 none

    // Texts of the fixed fields: at most 31 characters, cut there; the rest of the field is zeroed.
    std::string_view nameText() const { return fieldText(name); }
    std::string_view typeText() const { return fieldText(typeName); }
    void setName(std::string_view text) { setField(name, text); }
    void setType(std::string_view text) { setField(typeName, text); }
    bool isType(std::string_view type) const { return typeText() == type; }

    // A record of zeros (the state of a freshly cleared pending record).
    static WyObjectData zeroed();

private:
    static std::string_view fieldText(const char (&field)[32]);
    static void setField(char (&field)[32], std::string_view text);
};

static_assert(sizeof(WyObjectData) == 144, "the host reads the record by its bytes");
static_assert(offsetof(WyObjectData, intId) == 64);
static_assert(offsetof(WyObjectData, size1) == 72);
static_assert(offsetof(WyObjectData, placement) == 84);
static_assert(offsetof(WyObjectData, reach) == 88);
static_assert(offsetof(WyObjectData, link) == 92);
static_assert(offsetof(WyObjectData, typeIndex) == 112);
static_assert(offsetof(WyObjectData, linkedObject) == 120);
static_assert(offsetof(WyObjectData, reserved) == 124);
static_assert(offsetof(WyObjectData, color) == 140);

// The record attached to an object clump, or null (floor, walls, host models, parts of objects).
WyObjectData* recordOf(const gfx::Clump* clump);
// Attaches a copy of the record as the clump's data (owned by the clump).
WyObjectData* attachRecord(gfx::Clump& clump, const WyObjectData& record);

}  // namespace sim3d
