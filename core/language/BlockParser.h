#pragma once
// The block parser: one program line into the parse state, word by word,
// through the code-definition table.
#include <cstddef>
#include <string_view>

struct CodeTable;
struct ParseState;
struct PtrList;

inline constexpr int kMaxMacroDepth = 4;
// A bracketed word value "[...]" must be shorter than this.
inline constexpr std::size_t kMaxBracketText = 64;
// Characters of one number that are read; the rest of a longer run is not.
inline constexpr std::size_t kNumberBuffer = 128;

// Parses `line` into `state`. Without an error list the first failing word
// ends the parse and its error is returned; with a list every failing word
// appends a record (code, column, text) and parsing goes on. Returns 0, the
// first error, or the last word's group warning.
// The list holds ParseError records (NewParseError); FreeParseErrorList frees
// them. 1024 when a record cannot be made.
int ParseBlockLine(const CodeTable& table, ParseState& state, std::string_view line, PtrList* errors);

// Reads the number that follows a word's letter: the run of digits, signs,
// points and "E" (either case), of which at most kNumberBuffer - 1 characters
// are taken. `end` receives the characters the number used (0: no number).
double ScanNumber(std::string_view text, std::size_t* end);
