#pragma once
// The parse state: what the current program line said (presence masks, letter
// values, coordinates) and the modal G and M group codes that persist from
// line to line. The block executor consumes it word by word.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/AxisVector.h"

struct InterpreterState;
struct PtrList;

inline constexpr int kGGroupCount = 18;
inline constexpr int kMGroupCount = 16;
inline constexpr int kLetterCount = 26;
inline constexpr int kParseAxes = kMaxAxes;

// M groups with a meaning in the parser itself.
inline constexpr int kMGroupArcCentreMode = 6;  // slot: 0 incremental, 1 absolute centres
inline constexpr int kMGroupHooks = 11;         // code-hook bit set (hook type 0)
inline constexpr int kMGroupHooks2 = 12;        // code-hook bit set (hook type 1: T word, M6)
inline constexpr int kMGroupSetUserFlag = 14;
inline constexpr int kMGroupClearUserFlag = 15;


struct ParseState {
  std::uint32_t userFlags = 0;   // set and cleared by M groups 14 and 15 and type-2 words
  std::uint32_t gGroupMask = 0;  // bit g: G group g named on this line
  std::uint32_t mGroupMask = 0;  // bit m: M group m named on this line
  std::uint32_t letterMask = 0;  // bit n: letter "A" + n given on this line
  std::array<std::int32_t, kGGroupCount> gCodes{};
  std::array<std::int32_t, kMGroupCount> mCodes{};
  std::array<double, kLetterCount> letters{};
  std::array<double, kParseAxes> endPoint{};
  std::array<double, kParseAxes> centre{};
  std::uint8_t endPointMask = 0;     // axes given for the end point on this line
  std::uint8_t incrementalMask = 0;  // axes given by incremental end-point words
  std::uint8_t centreMask = 0;       // axes given for the arc centre
  InterpreterState* interp = nullptr;
  std::uint32_t skipFlag = 0;        // bit 0: a block-skip word skipped the rest of the line
};

struct ParseError {
  std::int32_t code = 0;
  std::int32_t line = 0;    // program line, set by the run engine
  std::int32_t column = 0;  // 1-based column of the failing word's letter
  std::string text;         // the error's text, at most 127 characters
};

// Default modal G codes, -1 where a group keeps its code.
struct ModalSettings {
  std::array<std::int32_t, kGGroupCount> codes{};
};

ParseState* NewParseState();
void FreeParseState(ParseState* state);
// A heap record (null when memory runs out); the text is cut to 127 characters.
ParseError* NewParseError(int code, int line, int column, std::string_view text);
void FreeParseError(ParseError* error);
// Frees every record of an error list and leaves the list empty.
void FreeParseErrorList(PtrList* list);

void ResetParseState(ParseState& state);
int SetLetterValue(ParseState& state, int letter, double value);
double TakeWordValue(ParseState& state, int letter);
int SetGGroupCode(ParseState& state, int group, std::int32_t code);
int SetMGroupCode(ParseState& state, int group, std::int32_t code);
int SetEndPointValue(ParseState& state, int axis, double value);
int SetEndPointValueIncremental(ParseState& state, int axis, double value);
int SetCentreValue(ParseState& state, int axis, double value);
// Copies the end point into `out` (mask = the axes given; incremental when any
// axis was given incrementally or G group 3 holds 0) and clears the end-point
// mask; the incremental mask stays until the next line.
void TakeEndPoint(ParseState& state, AxisVector& out);
// Copies the arc centre (absolute only when G group 3 is not 0 and the
// arc-centre mode is 1) and clears the centre mask.
void TakeArcCentre(ParseState& state, AxisVector& out);
void SetArcCentreMode(ParseState& state, std::int32_t mode);
std::int32_t GetArcCentreMode(const ParseState& state);

// Copies the built-in defaults into `destination` when given; returns them.
const ModalSettings* GetDefaultModalSettings(ModalSettings* destination);
void MergeModalSettings(ParseState& state, const ModalSettings& settings);

inline bool LetterGiven(const ParseState& state, char letter)
{
  return (state.letterMask >> (letter - 'A')) & 1u;
}
