/*
 * Checks the code table from text to lookup: definition text is loaded into per-letter records,
 * and a letter with a numeric key is then resolved to a type, a value, flags and an optional
 * macro. Most tests load a small table from a string and query it with LookupCode, whose key
 * argument carries the code in and the value out. Others feed the loader malformed text and expect
 * an error with no letters left behind. The last one goes through real files and the error output
 * of CreateCodeTable.
 */
#include "core/language/CodeTable.h"

#include "core/base/EngineErrors.h"
#include "core/base/NumberText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A whole number is its own key. A number with a fraction is cut to one decimal and multiplied by
// 100, so 81.1 and 81.15 both give 8110 and 0.05 gives 0. Values beyond 32 bits stop at the
// integer limits. The lowest limit is written as a subtraction because 2147483648 does not fit an
// int.
TEST(CodeTable, CodeKeyRule)
{
  struct {
    double number;
    std::int32_t key;
  } const cases[] = {
      {1, 1}, {1.0, 1}, {81, 81}, {81.1, 8110}, {81.15, 8110}, {2.5, 250}, {0, 0},
      {-5, -5}, {-2.5, -250}, {0.05, 0}, {1e300, 2147483647}, {-1e300, -2147483647 - 1},
  };
  for (auto const& c : cases) EXPECT_EQ(CodeKey(c.number), c.key) << c.number;
  // "01" and "1.0" as written in a program or a file read as 1.
  double v = 0;
  ReadDecimal("01", v);
  EXPECT_EQ(CodeKey(v), 1);
  ReadDecimal("1.0", v);
  EXPECT_EQ(CodeKey(v), 1);
}

// A small table with every kind of definition line.
const char* const kTable = R"(Comment lines come first.
{
";(%"
{
'G
(0 '\129' 0)
(1 '\129' 1)
(81 '\137' 4)
(81.1 '\137' 7)
(-5 '\137' 9)
}
{
'M
(* '' 161)
(6 '\172' 9)
}
{
'X
(* '\192' 0)
}
{
'F
(*)
}
{
'q
(* (2) "X1")
}
{
'E
(* '\1' 201 (1))
}
{
'W
(3 '\205' 0)
}
{
'/
(* '' 199 (1))
}
{
'#
(1 '\160' 2 (0) "G1 X5")
(2 '\160' 3 (0) "")
}
})";

// One query and all its outputs. A null macro means that the returned view must be empty; an entry
// with an empty macro text differs from one without a macro by kCodeHasMacro in the flags.
struct Lookup {
  int letter;
  std::int32_t keyIn;
  int type;
  std::int32_t keyOut;
  std::uint32_t flags;
  const char* macro;
};

// The table defines 'q' in lower case and the query uses 'Q', so letters are stored in upper case.
// For M3 no entry matches and the default has type 0: its value 161 becomes the type and the key
// stays 3. An unknown letter, including one outside the character range such as 200 or -3, leaves
// the key as it was.
TEST(CodeTable, LookupResults)
{
  CodeTable table;
  ASSERT_EQ(LoadCodeTableText(table, kTable), 0);
  EXPECT_EQ(table.terminators, ";(%");
  Lookup const cases[] = {
      {'G', 0, 129, 0, 0, nullptr},
      {'G', 8110, 137, 7, 0, nullptr},
      {'G', 81, 137, 4, 0, nullptr},
      {'G', 2, kCodeUnknownCode, 2, 0, nullptr},  // entries but no default
      {'G', -5, 137, 9, 0, nullptr},              // negative keys stay inside the table
      {'G', -7, kCodeUnknownCode, -7, 0, nullptr},
      {'M', 6, 172, 9, 0, nullptr},
      {'M', 3, 161, 3, kLetterDefault & 0, nullptr},  // type-0 default: low byte of the value, key kept
      {'M', -5, 161, -5, 0, nullptr},
      {'X', 7, 192, 0, 0, nullptr},                 // single default entry
      {'F', 12, 'F', 12, kLetterDefault, nullptr},  // plain value letter
      {'Q', 0, 'Q', 0, kLetterDefault | 2 | kCodeHasMacro, "X1"},
      {'E', 0, 201, 1, 1, nullptr},  // type 1: key 1, low byte of the value
      {'W', 3, 205, 0, 0, nullptr},
      {'W', 4, kCodeUnknownCode, 4, 0, nullptr},
      {'/', 2, 199, 2, 1, nullptr},
      {'#', 1, 160, 2, kCodeHasMacro, "G1 X5"},
      {'#', 2, 160, 3, kCodeHasMacro, ""},
      {'Y', 1, kCodeUnknownLetter, 1, 0, nullptr},
      {200, 1, kCodeUnknownLetter, 1, 0, nullptr},
      {-3, 1, kCodeUnknownLetter, 1, 0, nullptr},
  };
  for (auto const& c : cases) {
    std::int32_t key = c.keyIn;
    // Flags and macro start with values that no case expects, so a lookup that returns without
    // setting them fails the test.
    std::uint32_t flags = 99;
    std::string_view macro = "unset";
    int const type = LookupCode(table, c.letter, key, flags, macro);
    SCOPED_TRACE(std::string(1, static_cast<char>(c.letter)) + std::to_string(c.keyIn));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(key, c.keyOut);
    EXPECT_EQ(flags, c.flags);
    if (c.macro) EXPECT_EQ(macro, c.macro);
    else EXPECT_TRUE(macro.empty());
  }
}

TEST(CodeTable, HashTableKeepsDefaultsFirstAndCollisionsFindable)
{
  // Keys 1, 4 and 7 all hash to slot 1 of a table of 3 (with the default in slot 0).
  CodeTable table;
  ASSERT_EQ(LoadCodeTableText(table, "{\n\"\"\n{\n'G\n(1 '\\129' 10)\n(4 '\\129' 40)\n(* '\\129' 99)\n(7 '\\129' 70)\n}\n}\n"), 0);
  // The default stands third in the text but must land in slot 0, whatever the file order.
  auto const& rec = *table.letters['G'];
  EXPECT_EQ(rec.entryCount, 4);
  EXPECT_EQ(rec.entries[0].key, kDefaultCodeKey);
  // All the entries share type 129, so the returned value alone tells which one was found. Key 5
  // is not in the table and must fall through to the default's 99, while 4 and 7 must be found
  // past the collision and not take the default.
  for (auto [key, value] : {std::pair{1, 10}, {4, 40}, {7, 70}, {5, 99}}) {
    std::int32_t k = key;
    std::uint32_t flags;
    std::string_view macro;
    EXPECT_EQ(LookupCode(table, 'G', k, flags, macro), 129);
    EXPECT_EQ(k, value) << key;
  }
}

// The prefix picks the base as in C: 0x1F is 31 and 017 is 1 * 8 + 7 = 15. A plain number may
// carry a sign.
TEST(CodeTable, ValuesInDecimalHexadecimalAndOctal)
{
  CodeTable table;
  ASSERT_EQ(LoadCodeTableText(table, "{\n\"\"\n{\n'G\n(1 '\\129' 12)\n(2 '\\129' 0x1F)\n(3 '\\129' 017)\n(4 '\\129' -3)\n}\n}\n"), 0);
  for (auto [code, value] : {std::pair{1, 12}, {2, 31}, {3, 15}, {4, -3}}) {
    std::int32_t key = code;
    std::uint32_t flags;
    std::string_view macro;
    EXPECT_EQ(LookupCode(table, 'G', key, flags, macro), 129);
    EXPECT_EQ(key, value) << code;
  }
}

struct LoadCase {
  const char* name;
  std::string text;
  int result;
};

// Wraps one letter block in a complete table with "(" as its terminator. The entries must end with
// a newline of their own, because the closing brace follows them directly.
std::string Block(const std::string& letterLine, const std::string& entries)
{
  return "{\n\"(\"\n{\n" + letterLine + "\n" + entries + "}\n}\n";
}

TEST(CodeTable, LoaderResults)
{
  // Codes 0 to 127 make 128 entries, one more than a letter may have; the list after it stops at
  // 127 and must load.
  std::string many;
  for (int i = 0; i < 128; ++i) many += "(" + std::to_string(i) + " '\\129' 0)\n";
  std::string most;
  for (int i = 0; i < 127; ++i) most += "(" + std::to_string(i) + " '\\129' 0)\n";
  LoadCase const cases[] = {
      {"good", Block("'G", "(1 '\\129' 1)\n"), 0},
      {"ends after last block", "{\n\"(\"\n{\n'G\n(1 '\\129' 1)\n}", 0},
      {"ends inside last block", "{\n\"(\"\n{\n'G\n(1 '\\129' 1)", 0},
      {"crlf lines", "{\r\n\"(\"\r\n{\r\n'G\r\n(1 '\\129' 1)\r\n}\r\n}\r\n", 0},
      {"negative code", Block("'M", "(-5 '\\160' 1)\n"), 0},
      {"block skip letter", Block("'/", "(* '' 200 (1))\n"), 0},
      {"127 entries", Block("'G", most), 0},
      {"no opening brace", "just text\n", ErrInvalidCodeFile},
      {"empty file", "", ErrInvalidCodeFile},
      {"no terminator line", "{\n", ErrInvalidCodeFile},
      {"terminator without quotes", "{\n(;\n{\n'G\n}\n}\n", ErrInvalidCodeFile},
      {"terminator with one quote", "{\n\"(\n{\n'G\n}\n}\n", ErrInvalidCodeFile},
      {"letter line without quote", Block("G", "(1 '\\129' 1)\n"), ErrInvalidCodeFile},
      {"letter line ends at quote", Block("'", "(1 '\\129' 1)\n"), ErrInvalidCodeFile},
      {"letter 127", Block("'\x7f", "(1 '\\129' 1)\n"), ErrInvalidCodeFile},
      {"letter 0xC4", Block("'\xc4", "(1 '\\129' 1)\n"), ErrInvalidCodeFile},
      {"control letter", Block("'\x01", "(1 '\\129' 1)\n"), ErrInvalidCodeFile},
      {"tab letter", Block("'\t", "(1 '\\129' 1)\n"), ErrInvalidCodeFile},
      {"type 256", Block("'G", "(1 '\\256' 1)\n"), ErrInvalidCodeFile},
      {"type -1", Block("'G", "(1 '\\-1' 1)\n"), ErrInvalidCodeFile},
      {"type without number", Block("'G", "(1 '\\' 1)\n"), ErrInvalidCodeFile},
      {"type 255", Block("'G", "(1 '\\255' 1)\n"), 0},
      {"end point axis 4", Block("'X", "(* '\\192' 4)\n"), ErrInvalidCodeFile},
      {"centre axis -1", Block("'I", "(* '\\193' -1)\n"), ErrInvalidCodeFile},
      {"incremental axis 9", Block("'U", "(* '\\204' 9)\n"), ErrInvalidCodeFile},
      {"end point axis 3", Block("'A", "(* '\\192' 3)\n"), 0},
      {"128 entries", Block("'G", many), ErrInvalidCodeFile},
  };
  for (auto const& c : cases) {
    // A fresh table for each case, so the check for empty slots below sees nothing left from an
    // earlier load.
    CodeTable table;
    EXPECT_EQ(LoadCodeTableText(table, c.text), c.result) << c.name;
    if (c.result != 0) {
      // A refused text must leave no letter defined, even when the error comes after entries that
      // were read correctly, as with the 128 entries.
      for (auto const& slot : table.letters) EXPECT_FALSE(slot) << c.name;
    }
  }
}

TEST(CodeTable, LongLinesContinueOnTheNextLine)
{
  // The loader reads 126 characters of a line at a time; the rest of a longer
  // entry line is a line of its own, which here holds no "(" and ends the
  // block; the "}" after it ends the table, so the last entry is never read.
  std::string const padded = "(1 '\\129' 1)" + std::string(130, ' ') + "tail\n}\n(2 '\\129' 2)\n";
  CodeTable table;
  // The entry takes 12 characters and 114 of the blanks fill the first read up to 126. The other
  // 16 blanks and "tail" form the second read, which ends the block.
  ASSERT_EQ(LoadCodeTableText(table, "{\n\"\"\n{\n'G\n" + padded + "}\n"), 0);
  EXPECT_EQ(table.letters['G']->entryCount, 1);
  EXPECT_EQ(table.letters['G']->entries[0].key, 1);
}

TEST(CodeTable, FilesFromTheDataFolder)
{
  // Starts at a value that is not expected anywhere, so a call that never writes it is noticed.
  // Later, success has to set it back to 0, since it still holds the code of the failure before.
  int error = -1;
  EXPECT_EQ(CreateCodeTable(CodeTablePath(WKAV_BINARY_DIR, "no-such.cod"), &error), nullptr);
  EXPECT_EQ(error, ErrOpenCodeFile);

  std::string const path = CodeTablePath(WKAV_BINARY_DIR, "codetable-test-bad.cod");
  {
    std::ofstream out(path);
    out << "no braces at all\n";
  }
  EXPECT_EQ(CreateCodeTable(path, &error), nullptr);
  EXPECT_EQ(error, ErrInvalidCodeFile);
  std::remove(path.c_str());

  for (const char* name : {"stepctl.cod", "testctl.cod", "Lathe.cod"}) {
    auto table = CreateCodeTable(CodeTablePath(WKAV_SOURCE_DIR "/resources", name), &error);
    // Stops the test here on failure, because the pointer is dereferenced below.
    ASSERT_NE(table, nullptr) << name;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(table->terminators, "(;%");
    // Ownership moves into FreeCodeTable; the table must not be used after this call.
    FreeCodeTable(std::move(table));
  }
  // The separator is added when the folder does not already end in one, so both spellings give the
  // same path.
  EXPECT_EQ(CodeTablePath("/data/", "a.cod"), "/data/a.cod");
  EXPECT_EQ(CodeTablePath("/data", "a.cod"), "/data/a.cod");
}

}  // namespace
