// Code-definition files as the loader meets them in the data folder. A table
// that loads is looked up for every character and a few keys, and a few lines
// are parsed with it.
#include "core/base/PtrList.h"
#include "core/language/BlockParser.h"
#include "core/language/CodeTable.h"
#include "core/language/ParseState.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::string_view const text(reinterpret_cast<const char*>(data), size);
  CodeTable table;
  if (LoadCodeTableText(table, text) != 0) {
    for (auto const& slot : table.letters)
      if (slot) std::abort();  // a refused file leaves no letters behind
    return 0;
  }

  std::size_t macroText = 0;
  for (auto const& letter : table.letters) {
    if (!letter) continue;
    if (letter->entryCount != letter->entries.size() || letter->entries.size() > kMaxEntriesPerLetter) std::abort();
    macroText += letter->macro.size();
    for (auto const& e : letter->entries) {
      macroText += e.macro.size();
      bool const axis = e.type == kTypeEndPoint || e.type == kTypeCentre || e.type == kTypeEndPointIncremental;
      if (axis && (e.value < 0 || e.value > 3)) std::abort();
    }
  }
  for (int letter = -1; letter <= 256; ++letter) {
    for (std::int32_t k : {0, 1, -1, -5, 81, 8110, kDefaultCodeKey, INT32_MIN, INT32_MAX}) {
      std::uint32_t flags = 0;
      std::string_view macro;
      LookupCode(table, letter, k, flags, macro);
    }
  }
  // Macros that name macros expand exponentially with their length; keep the
  // parse of a fuzzed table short.
  if (macroText > 24) return 0;
  for (std::string_view line : {"G1 X1 Y2 Z3 M6 T1", "#1 /2 M1 &3", "x[1+2] G81.1 M-5 I1 U1"}) {
    ParseState state;
    PtrList* const errors = ListCreate();
    ParseBlockLine(table, state, line, errors);
    FreeParseErrorList(errors);
    ListDelete(errors);
    ParseBlockLine(table, state, line, nullptr);
  }
  return 0;
}
