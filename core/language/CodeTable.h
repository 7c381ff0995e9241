#pragma once
// Code-definition tables: what every letter and code number of a program line
// means (a plain value, a G or M group code, a coordinate, block skip, optional
// stop or a macro). The interpreter knows no code by itself; each controller
// names a file ("stepctl.cod", "testctl.cod", "Lathe.cod") in the data folder.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Entry flags.
inline constexpr std::uint32_t kCodeNoNumber = 0x1;   // the word needs no number
inline constexpr std::uint32_t kCodeEndsLine = 0x2;   // the rest of the line is not parsed
inline constexpr std::uint32_t kCodeHasMacro = 0x8;   // the entry (or letter) carries a macro text
// Letter record flags.
inline constexpr std::uint32_t kLetterDefault = 0x1;  // default entry, or a plain value letter

inline constexpr std::int32_t kDefaultCodeKey = 0x8000;  // key of the "*" entry
inline constexpr int kMaxEntriesPerLetter = 127;

// Lookup results beyond the types of the file.
inline constexpr int kCodeUnknownLetter = 241;
inline constexpr int kCodeUnknownCode = 242;

// Word types (the byte a lookup returns).
inline constexpr int kTypeArcCentreIncremental = 2;
inline constexpr int kTypeArcCentreAbsolute = 3;
inline constexpr int kTypeGGroup = 128;     // + group 0..17
inline constexpr int kTypeMGroup = 160;     // + group 0..15
inline constexpr int kTypeEndPoint = 192;
inline constexpr int kTypeCentre = 193;
inline constexpr int kTypeBlockSkip = 199;
inline constexpr int kTypeOptionalSkip = 200;
inline constexpr int kTypeOptionalStop = 201;
inline constexpr int kTypeEndPointIncremental = 204;
inline constexpr int kTypeIgnored = 205;

struct CodeEntry {
  std::int32_t key = 0;      // code key, kDefaultCodeKey for "*"
  std::uint8_t type = 0;
  std::int32_t value = 0;
  std::uint32_t flags = 0;
  std::string macro;         // valid when flags has kCodeHasMacro
};

struct LetterRecord {
  std::uint32_t flags = 0;
  std::uint8_t entryCount = 0;
  std::vector<CodeEntry> entries;  // the hash table: entry i sits in slot i
  std::string macro;               // plain value letter with a macro text
};

struct CodeTable {
  // Slots 0..126: one letter record per character code, stored under the
  // upper-case form; empty for an unknown character.
  std::array<std::unique_ptr<LetterRecord>, 127> letters;
  // The terminator set: characters at which a line ends without error when
  // they are not defined as letters (comment characters).
  std::string terminators;
};

// Fills `table` from the file; the slots are cleared first. Returns 0, or
// 1025 (cannot open) or 1026 (invalid file). The table is left empty on error.
int LoadCodeTable(CodeTable& table, const std::string& fileName);
// The same from the text of a file.
int LoadCodeTableText(CodeTable& table, std::string_view text);

// The folder whose code files CreateCodeTable reads when a controller names one by a relative name (empty, the
// default: the current folder, which the application makes its data folder).
void SetCodeTableFolder(const std::string& folder);
// A new table loaded from the file, or null with `error` set.
std::unique_ptr<CodeTable> CreateCodeTable(const std::string& fileName, int* error);
void FreeCodeTable(std::unique_ptr<CodeTable> table);

// The file name inside the data folder; code files are never looked up in the
// current directory.
std::string CodeTablePath(const std::string& dataFolder, std::string_view fileName);

// Looks a word up. `letter` is the character code (upper case for letters);
// `key` is the code key of the word's number and becomes the entry's value for
// typed entries (1 for type 1, unchanged for type 0). Returns the word type.
int LookupCode(const CodeTable& table, int letter, std::int32_t& key, std::uint32_t& flags,
               std::string_view& macro);
