// Program lines against the three delivered code files.
// Input: byte 0 picks the file (bits 0-1), optional skip (bit 2), optional
// stop (bit 3) and whether errors are collected (bit 4); byte 1 is the pass
// count (signed); the rest is the line. The line is also evaluated as an
// expression, as the edit fields do.
#include "core/base/PtrList.h"
#include "core/language/BlockParser.h"
#include "core/language/CodeTable.h"
#include "core/language/ExpressionEvaluator.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace {

struct Tables {
  std::unique_ptr<CodeTable> files[3];
  Tables()
  {
    const char* const names[] = {"stepctl.cod", "testctl.cod", "Lathe.cod"};
    for (int i = 0; i < 3; ++i) {
      int error = 0;
      files[i] = CreateCodeTable(CodeTablePath(WKAV_SOURCE_DIR "/resources", names[i]), &error);
      if (!files[i]) std::abort();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static Tables const tables;
  if (size < 2) return 0;
  std::uint8_t const mode = data[0];
  InterpreterState interp;
  interp.optionFlags = ((mode & 0x4) ? kInterpOptionalSkip : 0) | ((mode & 0x8) ? kInterpOptionalStop : 0);
  interp.flow.pass = static_cast<std::int8_t>(data[1]);
  std::string_view const line(reinterpret_cast<const char*>(data + 2), size - 2);

  ParseState state;
  state.interp = &interp;
  CodeTable const& table = *tables.files[(mode & 3) % 3];
  PtrList* const errors = ListCreate();
  int const result = ParseBlockLine(table, state, line, (mode & 0x10) ? errors : nullptr);
  if (result == 0 && errors->count != 0) std::abort();  // errors were collected but none returned
  FreeParseErrorList(errors);
  ListDelete(errors);
  if (state.endPointMask > 0xF || state.centreMask > 0xF) std::abort();

  int status = 0;
  double const v = EvaluateExpression(line, &status);
  if (status != kExprOk && v != 0.0) std::abort();
  return 0;
}
