/*
 * Collects the words of a program block into a ParseState and hands them on. The Set functions for
 * letters, end points and centres store a value and raise its mask bit; the Take functions return
 * it and clear the bit, so a word is used once. ResetParseState clears the masks but leaves the
 * stored values, which is how modal codes carry over. The rest handles parse errors and default
 * codes.
 */
#include "core/language/ParseState.h"

#include "core/base/EngineErrors.h"
#include "core/base/PtrList.h"

#include <new>

namespace {

// -1 marks a group without a default, which MergeModalSettings leaves as it is. The 1 in entry 3
// makes end points absolute in TakeEndPoint.
constexpr ModalSettings kBuiltInDefaults{{-1, 1, 0, 1, -1, 0, -1, 0, 0, 0, 0, 0, 2, 0, -1, 3, 0, 0}};

bool IsWarning(int result) { return IsEngineWarning(result); }

bool ValidAxis(int axis) { return axis >= 0 && axis < kParseAxes; }

// Every G group accepts every code; the executor decides what a code means.
int GGroupHandler(ParseState&, int, std::int32_t) { return 0; }

int MGroupHandler(ParseState& state, int group, std::int32_t code)
{
  switch (group) {
    case kMGroupHooks:
    case kMGroupHooks2: {
      // A hook number is a bit of a 32-bit set; anything else names no hook.
      if (code < 0 || code > 31) return ErrUnknownAddress;
      std::uint32_t const bit = 1u << group;
      // The first hook code after ResetParseState drops the old set and later ones add to it:
      // codes 2 and 5 give 0x24.
      if (!(state.mGroupMask & bit)) {
        state.mCodes[group] = 0;
        state.mGroupMask |= bit;
      }
      state.mCodes[group] = static_cast<std::int32_t>(static_cast<std::uint32_t>(state.mCodes[group]) |
                                                      (1u << code));
      // Tells SetMGroupCode not to overwrite the set with the plain code.
      return GroupHandled;
    }
    case kMGroupSetUserFlag:
      if (code < 0 || code > 31) return ErrUnknownAddress;
      // ResetParseState does not touch user flags; they last until their clearing group is used.
      state.userFlags |= 1u << code;
      return 0;
    case kMGroupClearUserFlag:
      if (code < 0 || code > 31) return ErrUnknownAddress;
      state.userFlags &= ~(1u << code);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

ParseState* NewParseState() { return new ParseState(); }

void FreeParseState(ParseState* state) { delete state; }

ParseError* NewParseError(int code, int line, int column, std::string_view text)
{
  auto* e = new (std::nothrow) ParseError();
  if (!e) return nullptr;
  e->code = code;
  e->line = line;
  e->column = column;
  // A failed copy of the text gives the same null result as a failed allocation, so no exception
  // leaves the function.
  try {
    e->text = std::string(text.substr(0, 127));
  } catch (const std::bad_alloc&) {
    delete e;
    return nullptr;
  }
  return e;
}

void FreeParseError(ParseError* error) { delete error; }

void FreeParseErrorList(PtrList* list)
{
  if (!list) return;
  // The errors go first, while the nodes that lead to them still exist.
  for (PtrNode* n = ListHead(list); n; n = n->next) delete static_cast<ParseError*>(ListNodeData(n));
  ListFreeAll(list);
}

void ResetParseState(ParseState& state)
{
  state.skipFlag &= ~1u;
  state.gGroupMask = 0;
  state.mGroupMask = 0;
  state.letterMask = 0;
  state.endPointMask = 0;
  state.incrementalMask = 0;
  state.centreMask = 0;
}

int SetLetterValue(ParseState& state, int letter, double value)
{
  if (letter < 0 || letter >= kLetterCount) return ErrUnknownAddress;
  state.letters[letter] = value;
  state.letterMask |= 1u << letter;
  return 0;
}

// Returns the stored value even when the letter's bit is clear, so letterMask must be checked
// beforehand to tell a new value from an old one.
double TakeWordValue(ParseState& state, int letter)
{
  if (letter < 0 || letter >= kLetterCount) return 0.0;
  state.letterMask &= ~(1u << letter);
  return state.letters[letter];
}

int SetGGroupCode(ParseState& state, int group, std::int32_t code)
{
  if (group < 0 || group >= kGGroupCount) return ErrUnknownGroup;
  int const result = GGroupHandler(state, group, code);
  // A warning still stores the code; an error leaves the group as it was.
  if (result == 0 || IsWarning(result)) {
    state.gCodes[group] = code;
    state.gGroupMask |= 1u << group;
  }
  return result;
}

int SetMGroupCode(ParseState& state, int group, std::int32_t code)
{
  if (group < 0 || group >= kMGroupCount) return ErrUnknownGroup;
  int const result = MGroupHandler(state, group, code);
  if (result == GroupHandled) return 0;
  if (result == 0 || IsWarning(result)) {
    state.mCodes[group] = code;
    state.mGroupMask |= 1u << group;
  }
  return result;
}

int SetEndPointValue(ParseState& state, int axis, double value)
{
  if (!ValidAxis(axis)) return ErrUnknownAddress;
  state.endPoint[axis] = value;
  state.endPointMask |= static_cast<std::uint8_t>(1u << axis);
  return 0;
}

int SetEndPointValueIncremental(ParseState& state, int axis, double value)
{
  int const result = SetEndPointValue(state, axis, value);
  if (result == 0) state.incrementalMask |= static_cast<std::uint8_t>(1u << axis);
  return result;
}

int SetCentreValue(ParseState& state, int axis, double value)
{
  if (!ValidAxis(axis)) return ErrUnknownAddress;
  state.centre[axis] = value;
  state.centreMask |= static_cast<std::uint8_t>(1u << axis);
  return 0;
}

void TakeEndPoint(ParseState& state, AxisVector& out)
{
  // One incremental axis makes the whole vector incremental, whatever group 3 says.
  bool const incremental = state.incrementalMask != 0 || state.gCodes[3] == 0;
  SetAxisVector(&out, state.endPoint.data(), state.endPointMask, incremental ? CoordIncremental : CoordAbsolute);
  state.endPointMask = 0;
}

void TakeArcCentre(ParseState& state, AxisVector& out)
{
  // A centre mode of 1 counts only while group 3 is nonzero; otherwise the centre is incremental.
  bool const absolute = state.gCodes[3] != 0 && GetArcCentreMode(state) == 1;
  SetAxisVector(&out, state.centre.data(), state.centreMask, absolute ? CoordAbsolute : CoordIncremental);
  state.centreMask = 0;
}

// Leaves mGroupMask alone, so the mode does not count as a code given in the block.
void SetArcCentreMode(ParseState& state, std::int32_t mode) { state.mCodes[kMGroupArcCentreMode] = mode; }

std::int32_t GetArcCentreMode(const ParseState& state) { return state.mCodes[kMGroupArcCentreMode]; }

const ModalSettings* GetDefaultModalSettings(ModalSettings* destination)
{
  if (!destination) return &kBuiltInDefaults;
  *destination = kBuiltInDefaults;
  return destination;
}

// gGroupMask stays untouched, so merged defaults do not look like codes given in the block.
void MergeModalSettings(ParseState& state, const ModalSettings& settings)
{
  for (int g = 0; g < kGGroupCount; ++g) {
    if (settings.codes[g] != -1) state.gCodes[g] = settings.codes[g];
  }
}
