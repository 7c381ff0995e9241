/*
 * Turns an engine error code into text in two steps: the code picks a string number, then the
 * string table supplies that number's text. NC-language codes go through a fixed table, block
 * codes through one that RegisterBlockErrorString can extend or change at run time. The built-in
 * English texts are added as defaults before the first lookup made here. A code that ends up
 * without text falls back to string 8226, while code 0 skips the lookup and yields an empty
 * string.
 */
#include "core/base/EngineErrors.h"

#include "platform/StringTable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace {

constexpr uint32_t kUnknownErrorString = 8226;

// String numbers of the block errors 0 .. 25; entry 0 has no text.
constexpr std::array<int, kLastBlockError + 1> kBlockErrorStrings = {
    0,    8226, 8515, 8516, 8517, 8518, 8519, 8520, 8546, 8521, 8528, 8529, 8530,
    8531, 8532, 8532, 8533, 8534, 8535, 8536, 8537, 8544, 8593, 8594, 8595, 8801,
};

// String numbers of the NC-language errors 1024 .. 1058.
constexpr std::array<int, kLastNcError - kFirstNcError + 1> kNcErrorStrings = {
    8546, 8547, 8548, 8549, 8550, 8551, 8552, 8578, 8553, 8560, 8561, 8562,
    8563, 8565, 8485, 8567, 8568, 8569, 8576, 8577, 8581, 8582, 8579, 8580,
    8583, 8584, 8585, 8600, 8754, 8755, 8756, 8761, 8797, 8800, 8802,
};

// The block table a build can extend; filled from kBlockErrorStrings on first use.
struct BlockTable {
    // Slots past the copied entries stay 0, which reads as "no text", until
    // RegisterBlockErrorString fills them. The elements are atomic so that a lookup may run while
    // another thread registers a code.
    std::array<std::atomic<int>, kMaxBlockErrorSlots> ids{};
    BlockTable()
    {
        for (std::size_t i = 0; i < kBlockErrorStrings.size(); ++i)
            ids[i].store(kBlockErrorStrings[i], std::memory_order_relaxed);
    }
};

BlockTable& Blocks()
{
    // Built on the first call, so a registration made during static initialisation still finds a
    // filled table and is not overwritten by it later.
    static BlockTable table;
    return table;
}

// Default texts of the engine's string numbers; a resource library may replace any of them.
struct DefaultText {
    int id;
    const char* text;
};
constexpr DefaultText kDefaultTexts[] = {
    {8226, "Unknown Error!"},
    {8485, "M22 Command Format Error"},
    {8515, "Unable to open file"},
    {8516, "PARSE Buffer empty"},
    {8517, "INTERPRET Buffer empty"},
    {8518, "PENDING Buffer empty"},
    {8519, "Bad Arc!  Unable to continue."},
    {8520, "Cutter Comp Buffer empty"},
    {8521, "Specified cycle requires R Code"},
    {8528, "Specified cycle requires Z Code"},
    {8529, "Can't Mix G45-48 with Cutter Comp (G39-42)"},
    {8530, "Invalid 'T' Code"},
    {8531, "Reference Point Check Failed"},
    {8532, "No Intersection found where one was required"},
    {8533, "Can't start Cutter Comp. or change offsets on arc"},
    {8534, "'P' CODE Required."},
    {8535, "'Q' CODE Required."},
    {8536, "'Q' Value is too small."},
    {8537, "'R' CODE Required."},
    {8544, "'Z' CODE Required."},
    {8546, "Out of Memory Error"},
    {8547, "Can't Open Code Translation File"},
    {8548, "Invalid Code Translation File"},
    {8549, "Unknown Code"},
    {8550, "Unknown Address"},
    {8551, "Unknown Group"},
    {8552, "Missing Numbers"},
    {8553, "I Not Valid Here"},
    {8560, "J Not Valid Here"},
    {8561, "K Not Valid Here"},
    {8562, "Invalid Feed Specified"},
    {8563, "Arc Resolution is too small"},
    {8565, "No Subprogram Specified for GOSUB"},
    {8567, "Secondary Ref Pt Return requires P2 P3 or P4."},
    {8568, "Tool Offset Command requires H-Code"},
    {8569, "Corner Offset requires Direction Vector"},
    {8576, "Cutter Comp. requires Offset Number (D-Code)"},
    {8577, "Scale Factor(s) too small"},
    {8578, "SKIP Function not valid in Cutter Comp"},
    {8579, "Reference Point Has Not Been Set!"},
    {8580, "Digitize Motion Requires Z Code"},
    {8581, "Specified RADIUS is TOO SMALL"},
    {8582, "Endpoints of ARC must be different"},
    {8583, "Arc Not Valid with G41/42"},
    {8584, "Can't change plane during Cutter Comp."},
    {8585, "G39 invalid if not in Cutter Comp."},
    {8593, "Code Not Valid in Verify or 3-Axis"},
    {8594, "'R' CODE Required for Part Radius"},
    {8595, "ERROR! Motion will cause overcutting."},
    {8600, "Macro Expansion Depth Exceeded."},
    {8754, "Invalid Message.  Enclose message in ()'s"},
    {8755, "G10 requires an L code."},
    {8756, "Unknown or incomplete Set Data command"},
    {8761, "M6 Requires 'T' code."},
    {8797, "Bad Play Sound command format"},
    {8800, "Error: You must set the height of all tools in your library to zero before using G43 or G44."},
    {8801, "Motion Exceeds Soft Limits!\nCorrect program, or change or disable Soft Limits."},
    {8802, "Invalid character in line: NUL (code 0)"},
};

// Registers the engine's default texts with the program's string table once, before the first lookup.
const plat::StringTable& Strings()
{
    // The initialiser runs once even when several threads arrive together; the others wait until
    // all defaults are in.
    static const bool registered = [] {
        for (const DefaultText& t : kDefaultTexts) plat::StringTable::global().addDefault(t.id, t.text);
        return true;
    }();
    (void)registered;
    return plat::StringTable::global();
}

}  // namespace

// The two ranges cannot overlap: block slots end at 63 and NC codes start at 1024. Code 1038 reads
// entry 1038 - 1024 = 14, which is 8485. Zero, negative and in-between codes give 0, and so does
// an unregistered slot.
int ErrorStringId(int code)
{
    if (code >= kFirstNcError && code <= kLastNcError) return kNcErrorStrings[code - kFirstNcError];
    if (code > 0 && code < kMaxBlockErrorSlots) return Blocks().ids[code].load(std::memory_order_relaxed);
    return 0;
}

bool RegisterBlockErrorString(int code, int stringId, std::string_view defaultText)
{
    if (code < 1 || code >= kMaxBlockErrorSlots || stringId <= 0) return false;
    // With an empty default text only the number is stored; the text must then come from the
    // string table, or InterpErrorText falls back to the unknown-error text.
    if (!defaultText.empty()) plat::StringTable::global().addDefault(static_cast<uint32_t>(stringId), defaultText);
    Blocks().ids[code].store(stringId, std::memory_order_relaxed);
    return true;
}

std::string InterpErrorText(int code)
{
    if (code == 0) return {};
    int id = ErrorStringId(code);
    std::string text = id ? Strings().text(static_cast<uint32_t>(id)) : std::string();
    // Covers both a code without a string number and a number whose text is empty.
    return text.empty() ? Strings().text(kUnknownErrorString) : text;
}

char* InterpErrorText(int code, std::span<char> buffer)
{
    // An empty span has no room even for the terminator, and size() - 1 below would wrap around.
    if (buffer.empty()) return buffer.data();
    std::string text = InterpErrorText(code);
    // One byte is kept for the terminator: a 7-byte buffer receives "Unable" from "Unable to open
    // file".
    std::size_t n = std::min(text.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), text.data(), n);
    buffer[n] = '\0';
    return buffer.data();
}
