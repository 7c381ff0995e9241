/*
 * Turns one program line into values and codes in a ParseState. Each word is a letter with a
 * number or a bracketed expression; the code table gives its type, and the type picks the setter.
 * A word with a macro suspends the current text on a small stack and reads the macro's text in the
 * same loop, so nested text needs no recursion. Errors either end the parse or are collected in
 * the caller's list.
 */
#include "core/language/BlockParser.h"

#include "core/base/EngineErrors.h"
#include "core/base/NumberText.h"
#include "core/base/PtrList.h"
#include "core/language/CodeTable.h"
#include "core/language/ExpressionEvaluator.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

// Block skip by pass count: n = 0 always skips, n < 0 runs only on pass -n,
// n > 0 runs only on passes that are multiples of n.
bool SkipsOnPass(std::int64_t n, std::int64_t pass)
{
  // Tested first, as the remainder below would divide by zero. With n = 3 passes 3 and 6 run; with
  // n = -2 only pass 2 does. In 64 bits -n cannot overflow for the lowest 32-bit key.
  if (n == 0) return true;
  if (n < 0) return pass != -n;
  return pass % n != 0;
}

// A suspended text and the place where reading resumes in it.
struct Frame {
  std::string_view text;
  std::size_t pos = 0;
};

}  // namespace

double ScanNumber(std::string_view text, std::size_t* end)
{
  // At most kNumberBuffer - 1 characters are taken. The reader itself takes nothing but digits, signs, points and
  // "e" or "E", so it reads the number where it stands without a pass of its own to find the run of them first.
  double value = 0.0;
  std::size_t const used = ReadDecimal(text.substr(0, kNumberBuffer - 1), value);
  if (end) *end = used;
  return value;
}

int ParseBlockLine(const CodeTable& table, ParseState& state, std::string_view line, PtrList* errors)
{
  ResetParseState(state);
  InterpreterState const* const interp = state.interp;
  // Without an interpreter the optional codes are off and the line is read as on pass 1.
  std::uint32_t const options = interp ? interp->optionFlags : 0;
  std::int32_t const pass = interp ? interp->flow.pass : 1;

  std::array<Frame, kMaxMacroDepth> stack{};
  int depth = 0;
  std::string_view text = line;
  std::size_t pos = 0;
  int column = 0;
  int result = 0;
  int firstError = 0;

  // A line that ends inside a macro goes on after the macro word.
  auto leaveMacro = [&]() {
    if (depth == 0) return false;
    --depth;
    text = stack[depth].text;
    pos = stack[depth].pos;
    return true;
  };

  for (;;) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos >= text.size() || text[pos] == '\0') {
      if (!leaveMacro()) break;
      continue;
    }

    // Program text is unsigned: bytes of 0x80 and above are unknown letters.
    int const written = static_cast<unsigned char>(text[pos]);
    std::size_t const letterPos = pos++;
    // Only ASCII letters are folded; the terminator test below still uses the character as
    // written.
    int const upper = (written >= 'a' && written <= 'z') ? written - 'a' + 'A' : written;

    std::size_t used = 0;
    double value = ScanNumber(text.substr(pos), &used);
    std::int32_t key = CodeKey(value);
    std::size_t next = pos + used;
    int wordResult = 0;
    if (used != 0 && !std::isfinite(value)) {
      // A number too large for a double (1e400) is no number: refused like a failed expression.
      wordResult = ErrMissingNumbers;
      value = 0.0;
      key = 0;
    } else if (used == 0) {
      // Assumed missing until an expression succeeds. Without a closing "]" next stays at the
      // bracket, which is then read as a word of its own.
      wordResult = ErrMissingNumbers;
      if (pos < text.size() && text[pos] == '[') {
        std::size_t const close = text.find(']', pos + 1);
        if (close != std::string_view::npos) {
          // A failed expression is one error; reading goes on after its "]".
          next = close + 1;
          std::string_view const expr = text.substr(pos + 1, close - pos - 1);
          int status = kExprOk;
          // Text of 64 characters or more is not evaluated and counts as a missing number.
          double const v = expr.size() < kMaxBracketText ? EvaluateExpression(expr, &status) : 0.0;
          if (expr.size() < kMaxBracketText && status == kExprOk) {
            value = v;
            key = TruncateToKey(v);
            wordResult = 0;
          }
        }
      }
    }

    // Stored before the lookup, so the letter has its value even when the code turns out unknown;
    // a failed number stores 0.
    if (upper >= 'A' && upper <= 'Z') SetLetterValue(state, upper - 'A', value);
    // Stays at the macro word while its text is read, so errors point into the program line,
    // counted from 1.
    if (depth == 0) column = static_cast<int>(letterPos) + 1;

    std::uint32_t flags = 0;
    std::string_view macro;
    int const type = LookupCode(table, upper, key, flags, macro);
    // Ends only the current text: the rest of the line, or the rest of a macro. It comes before
    // error handling, so what follows is not reported.
    if (type == kCodeUnknownLetter && table.terminators.find(static_cast<char>(written)) != std::string::npos) {
      if (!leaveMacro()) break;
      continue;
    }
    // Forgives only a word with no number read: 1e400 has used characters and stays an error.
    if (wordResult == ErrMissingNumbers && used == 0 && ((flags & kCodeNoNumber) || (key == 1 && type < 65)))
      wordResult = 0;
    pos = next;

    bool stop = false;
    bool expanded = false;
    if (flags & kCodeHasMacro) {
      // The limit also ends a macro that expands to itself.
      if (depth == kMaxMacroDepth) {
        wordResult = ErrMacroDepth;
      } else {
        // pos is already past the macro word, so reading resumes behind it.
        stack[depth++] = Frame{text, pos};
        text = macro;
        pos = 0;
        expanded = true;
      }
    } else if (wordResult == 0) {
      if (flags & kCodeEndsLine) stop = true;
      if (type >= 'A' && type <= 'Z') {
        wordResult = SetLetterValue(state, type - 'A', value);
      } else if (type >= kTypeGGroup && type < kTypeGGroup + kGGroupCount) {
        wordResult = SetGGroupCode(state, type - kTypeGGroup, key);
      } else if (type >= kTypeMGroup && type < kTypeMGroup + kMGroupCount) {
        int const group = type - kTypeMGroup;
        wordResult = SetMGroupCode(state, group, key);
        if (group == 3 || group == 5) stop = true;
      } else {
        switch (type) {
          case kTypeArcCentreIncremental:
            SetArcCentreMode(state, 0);
            state.userFlags |= 1u;
            break;
          case kTypeArcCentreAbsolute:
            SetArcCentreMode(state, 1);
            break;
          case kTypeEndPoint:
            wordResult = SetEndPointValue(state, key, value);
            break;
          case kTypeEndPointIncremental:
            wordResult = SetEndPointValueIncremental(state, key, value);
            break;
          case kTypeCentre:
            wordResult = SetCentreValue(state, key, value);
            break;
          case kTypeOptionalSkip:
            // With the option off the word has no effect and is no error.
            if (!(options & kInterpOptionalSkip)) break;
            [[fallthrough]];
          case kTypeBlockSkip:
            if (SkipsOnPass(key, pass)) {
              // Words read before this one keep their values in the state; the flag is what marks
              // the block as skipped.
              state.skipFlag |= 1u;
              stop = true;
            }
            break;
          case kTypeOptionalStop:
            if (options & kInterpOptionalStop) wordResult = SetMGroupCode(state, 0, 1);
            break;
          case kTypeIgnored:
            break;
          case kCodeUnknownCode:
            wordResult = ErrUnknownCode;
            break;
          default:
            wordResult = ErrUnknownAddress;
            break;
        }
      }
    }

    // Warnings are neither listed nor end the parse; they survive only in result.
    if (wordResult != 0 && !IsEngineWarning(wordResult)) {
      if (!errors) return wordResult;
      if (firstError == 0) firstError = wordResult;
      ParseError* const record = NewParseError(wordResult, 0, column, InterpErrorText(wordResult));
      if (!record || !ListAppend(errors, record)) {
        // Not in the list, so still owned here; once appended, the list's owner frees it.
        FreeParseError(record);
        return ErrOutOfMemory;
      }
    }
    // Each ordinary word overwrites the last, so an earlier warning is lost when a later word
    // succeeds.
    if (!expanded) result = wordResult;
    // Inside a macro a stop leaves only that macro, and the text around it goes on.
    if (stop && !leaveMacro()) break;
  }
  return firstError != 0 ? firstError : result;
}
