/*
 * Reads and writes the record's fixed 32-byte texts and hangs heap copies of the record on clumps.
 * recordOf casts the clump's data unchecked, so data set on a clump by other means must be a
 * WyObjectData too.
 */
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"

#include <cstring>

namespace sim3d {

WyObjectData WyObjectData::zeroed()
{
    WyObjectData d;
    std::memset(&d, 0, sizeof d);
    return d;
}

std::string_view WyObjectData::fieldText(const char (&field)[32])
{
    // A host may fill all 32 bytes without a terminator: the text then ends at the field's end.
    std::size_t n = 0;
    while (n < sizeof field && field[n] != '\0') ++n;
    // A full field yields 31 characters, the same limit setField keeps so that its last byte stays
    // zero.
    return std::string_view(field, n < sizeof field ? n : sizeof field - 1);
}

void WyObjectData::setField(char (&field)[32], std::string_view text)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), text.size() < sizeof field ? text.size() : sizeof field - 1);
}

namespace {
void deleteRecord(void* p) { delete static_cast<WyObjectData*>(p); }
}  // namespace

WyObjectData* recordOf(const gfx::Clump* clump)
{
    return clump ? static_cast<WyObjectData*>(clump->data()) : nullptr;
}

WyObjectData* attachRecord(gfx::Clump& clump, const WyObjectData& record)
{
    auto* copy = new WyObjectData(record);
    clump.setData(copy, &deleteRecord);
    return copy;
}

}  // namespace sim3d
