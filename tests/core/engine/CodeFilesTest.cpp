// The delivered code-definition files: every word their comment block lists
// parses to what it claims, and the codes that other parts of the control
// rely on sit where those parts look for them.
#include "core/base/EngineErrors.h"
#include "core/base/PtrList.h"
#include "core/engine/CoordinateTransforms.h"
#include "core/language/BlockParser.h"
#include "core/language/CodeTable.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"

#include "tests/core/language/ParseErrorList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The source directory is a string literal set by the build and joined to the folder name at
// compile time, so the real resource files are read and not copies.
std::string CodeFile(const char* name) { return CodeTablePath(WKAV_SOURCE_DIR "/resources", name); }

// One line of the table: the word exactly as it is handed to the parser, and its claims still as
// text.
struct Row {
  std::string word;
  std::vector<std::string> claims;
};

// A claim: Gg:c, Mg:c, axis:n, incr:n, centre:n, value:L or skip.
bool IsClaim(const std::string& c)
{
  // Rejects an empty string and a sign, so the claims accepted here can later go through
  // std::stoi.
  auto digits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (c == "skip") return true;
  auto const colon = c.find(':');
  if (colon == std::string::npos) return false;
  std::string const kind = c.substr(0, colon);
  std::string const arg = c.substr(colon + 1);
  // The group number sits between the letter and the colon, as in G14:1 for code 1 in G group 14.
  // A bare "G:1" fails because its group is empty, and an empty kind is harmless because index 0
  // of an empty string reads as a null character.
  if ((kind[0] == 'G' || kind[0] == 'M') && digits(kind.substr(1))) return digits(arg);
  if (kind == "axis" || kind == "incr" || kind == "centre") return arg.size() == 1 && digits(arg);
  return kind == "value" && arg.size() == 1 && arg[0] >= 'A' && arg[0] <= 'Z';
}

// The rows of the comment block's table: "; WORD  CLAIM [CLAIM]  description",
// the columns separated by at least two blanks.
std::vector<Row> ReadRows(const std::string& path)
{
  // A file that cannot be opened gives no rows, which the caller catches by asking for a minimum
  // number of them.
  std::ifstream in(path);
  std::vector<Row> rows;
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    // The first line that starts with a brace ends the comment block, so the definitions
    // themselves are never read as rows.
    if (!line.empty() && line[0] == '{') break;
    // Lines before the column header are prose and are skipped; the header itself is not a row.
    if (line.rfind("; word ", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable || line == ";") continue;
    // In "; G54  G14:1  text" the word ends at 5, the claims start at 7 and the double blank at 12
    // ends them. Several claims are therefore parted by single blanks, and a second blank between
    // them would push the rest into the description.
    std::size_t const wordEnd = line.find(' ', 2);
    std::size_t const claimStart = line.find_first_not_of(' ', wordEnd);
    std::size_t const claimEnd = line.find("  ", claimStart);
    // The searches above may run on from npos, since each then returns npos again; one test at the
    // end is enough. A row without a description is malformed too.
    bool const wellFormed = line.rfind("; ", 0) == 0 && wordEnd != std::string::npos && claimStart != std::string::npos &&
                            claimEnd != std::string::npos && line.find_first_not_of(' ', claimEnd) != std::string::npos;
    EXPECT_TRUE(wellFormed) << "malformed row: " << line;
    // The failure is already recorded, so reading goes on and one run reports the other bad rows
    // as well.
    if (!wellFormed) continue;
    Row row{line.substr(2, wordEnd - 2), {}};
    std::istringstream claims(line.substr(claimStart, claimEnd - claimStart));
    for (std::string c; claims >> c;) {
      EXPECT_TRUE(IsClaim(c)) << "bad claim " << c << " in: " << line;
      row.claims.push_back(c);
    }
    rows.push_back(row);
  }
  return rows;
}

// The parameter is the name of a code file in the resources folder.
class CodeFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(CodeFiles, EveryListedWordParsesToWhatItClaims)
{
  int error = -1;
  auto table = CreateCodeTable(CodeFile(GetParam()), &error);
  ASSERT_NE(table, nullptr) << error;
  auto const rows = ReadRows(CodeFile(GetParam()));
  // Without this a reader that finds no table would let the loop below pass without checking
  // anything.
  ASSERT_GT(rows.size(), 40u);

  InterpreterState interp;
  // Both options are on, because with them off the block skip and M1 leave no trace in the state
  // and their rows could not match.
  interp.optionFlags = kInterpOptionalSkip | kInterpOptionalStop;
  std::set<std::string> words;
  for (auto const& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_TRUE(words.insert(row.word).second) << "listed twice";
    // A new state for each word, so that the masks compared below hold the effect of that word
    // alone.
    ParseState state;
    state.interp = &interp;
    ParseErrorList errors;
    EXPECT_EQ(ParseBlockLine(*table, state, row.word, errors.list), 0);
    EXPECT_TRUE(errors.Records().empty());

    std::map<std::string, int> lastCode;  // a group named twice keeps its last code
    // The claims build up the masks the parser should have set, one bit per group or axis.
    std::uint32_t gExpected = 0, mExpected = 0;
    std::uint8_t endExpected = 0, incExpected = 0, centreExpected = 0;
    for (auto const& claim : row.claims) {
      auto const colon = claim.find(':');
      std::string const kind = claim.substr(0, colon);
      std::string const arg = colon == std::string::npos ? "" : claim.substr(colon + 1);
      if (kind[0] == 'G' || kind[0] == 'M') {
        int const group = std::stoi(kind.substr(1));
        int const code = std::stoi(arg);
        if (kind[0] == 'G') {
          gExpected |= 1u << group;
          EXPECT_EQ(state.gCodes[group], code);
        } else if (group == kMGroupHooks || group == kMGroupHooks2) {
          mExpected |= 1u << group;
          // The claim gives the bit number and not the stored value: code 9 is held as 1 << 9 =
          // 512.
          EXPECT_EQ(state.mCodes[group], 1 << code);  // code-hook groups collect bits
        } else {
          mExpected |= 1u << group;
          // Compared only after the loop, since a later claim for the same group replaces this
          // one.
          lastCode[kind] = code;
        }
      } else if (kind == "axis") {
        endExpected |= 1u << std::stoi(arg);
      } else if (kind == "incr") {
        // An incremental word sets the end point bit as well as the incremental bit, while an axis
        // word sets only the first.
        endExpected |= 1u << std::stoi(arg);
        incExpected |= 1u << std::stoi(arg);
      } else if (kind == "centre") {
        centreExpected |= 1u << std::stoi(arg);
      } else if (kind == "value") {
        // Checks only that the letter was given, not the number behind it.
        EXPECT_TRUE(LetterGiven(state, arg[0]));
      } else if (kind == "skip") {
        EXPECT_EQ(state.skipFlag & 1u, 1u);
      }
    }
    for (auto const& [group, code] : lastCode) EXPECT_EQ(state.mCodes[std::stoi(group.substr(1))], code) << group;
    // The masks must be equal, not merely contain the claimed bits, so a word that does more than
    // its row says fails here.
    EXPECT_EQ(state.gGroupMask, gExpected);
    EXPECT_EQ(state.mGroupMask, mExpected);
    EXPECT_EQ(state.endPointMask, endExpected);
    EXPECT_EQ(state.incrementalMask, incExpected);
    EXPECT_EQ(state.centreMask, centreExpected);
  }
}

// Every code the file maps to one G group, over all its letters.
std::set<int> GroupCodes(const CodeTable& table, int type)
{
  std::set<int> codes;
  for (auto const& letter : table.letters) {
    // A letter can have no definitions at all, in which case its pointer is null.
    if (!letter) continue;
    for (auto const& e : letter->entries)
      if (e.type == type) codes.insert(e.value);
  }
  return codes;
}

struct Expectation {
  const char* line;
  int gGroup;  // -1: none
  int gCode;
  int mGroup;  // -1: none
  int mCode;
};

// Checks only the groups named in each row and ignores what else the line sets. The ASSERT leaves
// this helper alone, so after a failed parse the remaining rows are skipped but the calling test
// goes on.
void ExpectLines(const CodeTable& table, std::initializer_list<Expectation> lines)
{
  for (auto const& e : lines) {
    SCOPED_TRACE(e.line);
    ParseState s;
    ASSERT_EQ(ParseBlockLine(table, s, e.line, nullptr), 0);
    if (e.gGroup >= 0) {
      EXPECT_TRUE(s.gGroupMask & (1u << e.gGroup));
      EXPECT_EQ(s.gCodes[e.gGroup], e.gCode);
    }
    if (e.mGroup >= 0) {
      EXPECT_TRUE(s.mGroupMask & (1u << e.mGroup));
      EXPECT_EQ(s.mCodes[e.mGroup], e.mCode);
    }
  }
}

TEST_P(CodeFiles, CodesOtherPartsRelyOn)
{
  int error = -1;
  auto table = CreateCodeTable(CodeFile(GetParam()), &error);
  ASSERT_NE(table, nullptr);
  // Group 12 collects bits, so M6 with a T word gives (1 << 9) | (1 << 3) = 520, and T0 sets its
  // bit although its value is zero. M2 and M30 share code 0, so the flow group cannot tell them
  // apart.
  ExpectLines(*table, {
                          // The texts the control runs itself.
                          {"M6", -1, 0, 12, 1 << 9},
                          {"G27", 0, 7, -1, 0},
                          {"G28", 0, 8, -1, 0},
                          {"G28Q1", 0, 8, -1, 0},
                          {"M6T0                    Q1234", -1, 0, 12, (1 << 9) | (1 << 3)},
                          // Coordinate systems 1..6 are shown as G54..G59.
                          {"G54", 14, 1, -1, 0},
                          {"G59", 14, 6, -1, 0},
                          // Program flow: M0 pauses, M2 and M30 end, M20 chains.
                          {"M0", -1, 0, 0, 1},
                          {"M2", -1, 0, 0, 0},
                          {"M30", -1, 0, 0, 0},
                          {"M20", -1, 0, 3, 0},
                          {"G4 F2", 0, 0, -1, 0},
                      });
  // The T word reaches the tool hook (M group 12, bit 3) and keeps its value.
  ParseState s;
  ASSERT_EQ(ParseBlockLine(*table, s, "T7", nullptr), 0);
  EXPECT_EQ(s.mCodes[12], 1 << 3);
  EXPECT_TRUE(LetterGiven(s, 'T'));
  EXPECT_EQ(s.letters['T' - 'A'], 7);
  // Block skip and optional stop are defined.
  InterpreterState interp;
  interp.optionFlags = kInterpOptionalSkip | kInterpOptionalStop;
  // The state keeps a pointer, so the change to optionFlags further down takes effect without
  // setting it again.
  s.interp = &interp;
  ASSERT_EQ(ParseBlockLine(*table, s, "/G1", nullptr), 0);
  EXPECT_EQ(s.skipFlag & 1u, 1u);
  ASSERT_EQ(ParseBlockLine(*table, s, "M1", nullptr), 0);
  EXPECT_EQ(s.mCodes[0], 1);
  // With both options off the same words still parse without error but have no effect. The zero
  // group mask also shows that nothing of the M1 parsed just before is carried over into this
  // line.
  interp.optionFlags = 0;
  ASSERT_EQ(ParseBlockLine(*table, s, "/G1 M1", nullptr), 0);
  EXPECT_EQ(s.skipFlag & 1u, 0u);
  EXPECT_EQ(s.mGroupMask, 0u);
  // Comments end the line quietly.
  ASSERT_EQ(ParseBlockLine(*table, s, "G1 X1 (move ; here", nullptr), 0);
  ASSERT_EQ(ParseBlockLine(*table, s, "%", nullptr), 0);
}

// The lathe file is held to these common rules too; what differs between mill and lathe is tested
// separately below.
INSTANTIATE_TEST_SUITE_P(Files, CodeFiles, ::testing::Values("stepctl.cod", "testctl.cod", "Lathe.cod"));

class MillCodeFile : public ::testing::TestWithParam<const char*> {};

TEST_P(MillCodeFile, CannedCyclesOnlyWhereTheControlHasThem)
{
  int error = -1;
  auto table = CreateCodeTable(CodeFile(GetParam()), &error);
  ASSERT_NE(table, nullptr);
  // The set must match exactly, so a cycle added to a mill file fails here until it is listed.
  // Apart from 0, these are the codes whose moves CannedCyclesTest checks.
  EXPECT_EQ(GroupCodes(*table, kTypeGGroup + 9), (std::set<int>{0, 4, 5, 6, 7, 8, 9, 12}));
  // A cycle word without a definition has to stop with an error and must not be passed over
  // silently.
  for (const char* undefined : {"G84", "G87", "G88"}) {
    ParseState s;
    EXPECT_EQ(ParseBlockLine(*table, s, undefined, nullptr), ErrUnknownCode) << undefined;
  }
  // Axes X Y Z A and their centre words I J K.
  ParseState s;
  ASSERT_EQ(ParseBlockLine(*table, s, "X1 Y2 Z3 A4 I5 J6 K7", nullptr), 0);
  EXPECT_EQ(s.endPoint, (std::array<double, 4>{1, 2, 3, 4}));
  // I, J and K set bits 0 to 2; the fourth axis gets an end point but no centre word.
  EXPECT_EQ(s.centreMask, 0x7);
}

// Machine coordinates are program coordinates plus the total offset, which the
// tool-length routine moves by the length offset of the code's mode.
double MachineZAfterLengthOffset(int mode, double programZ, double h)
{
  InterpreterState state{};
  // The mask 0x4 is bit 2, the Z axis, which is also the index read from the total offset. The
  // state starts zeroed, so that offset comes from this call alone.
  InterpSetToolLengthOffset(state, mode, h, 0x4);
  return programZ + state.totalOffset[2];
}

TEST_P(MillCodeFile, G43AddsTheRegisterAndG44SubtractsIt)
{
  int error = -1;
  auto table = CreateCodeTable(CodeFile(GetParam()), &error);
  ASSERT_NE(table, nullptr);
  // Program Z is 0, so the machine position equals the offset: G44 with 0.5 gives 0 - 0.5 = -0.5.
  // The 0.5 is passed in directly, and the H1 of the line is only parsed.
  struct {
    const char* line;
    double machineZ;  // for program Z 0 and an H register of 0.5
  } const cases[] = {{"G43 H1", 0.5}, {"G44 H1", -0.5}, {"G49", 0.0}};
  for (auto const& c : cases) {
    ParseState s;
    ASSERT_EQ(ParseBlockLine(*table, s, c.line, nullptr), 0);
    // Checked before the code is read, because gCodes[8] means nothing for a line that did not set
    // group 8.
    ASSERT_TRUE(s.gGroupMask & (1u << 8)) << c.line;
    EXPECT_DOUBLE_EQ(MachineZAfterLengthOffset(s.gCodes[8], 0.0, 0.5), c.machineZ) << c.line;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, MillCodeFile, ::testing::Values("stepctl.cod", "testctl.cod"));

TEST(LatheCodeFile, AxesAndCyclesOfTheLathe)
{
  int error = -1;
  auto table = CreateCodeTable(CodeFile("Lathe.cod"), &error);
  ASSERT_NE(table, nullptr);
  auto const cycles = GroupCodes(*table, kTypeGGroup + 9);
  EXPECT_EQ(cycles, (std::set<int>{0, 4, 6, 7, 13, 14, 15, 16, 17}));
  // The exact set above already excludes these; naming them shows which mill cycles the lathe does
  // not have.
  for (int none : {5, 8, 9, 12}) EXPECT_FALSE(cycles.count(none)) << none;
  ExpectLines(*table, {{"G72", 9, 13, -1, 0},
                       {"G73", 9, 14, -1, 0},
                       {"G77", 9, 15, -1, 0},
                       {"G79", 9, 16, -1, 0},
                       {"G78", 9, 17, -1, 0}});
  // Z is axis 0 and X axis 1, with their centre words K and I.
  ParseState s;
  ASSERT_EQ(ParseBlockLine(*table, s, "Z1 X2 K3 I4", nullptr), 0);
  EXPECT_EQ(s.endPointMask, 0x3);
  EXPECT_EQ(s.endPoint[0], 1);
  EXPECT_EQ(s.endPoint[1], 2);
  EXPECT_EQ(s.centre[0], 3);
  EXPECT_EQ(s.centre[1], 4);
  // W and U are the incremental words of Z and X, so bits 0 and 1 are both set.
  ASSERT_EQ(ParseBlockLine(*table, s, "W1 U2", nullptr), 0);
  EXPECT_EQ(s.incrementalMask, 0x3);
  // No third or fourth axis.
  EXPECT_EQ(ParseBlockLine(*table, s, "Y1", nullptr), ErrUnknownAddress);
  // The letter itself is undefined here, which gives a different error from a known letter with an
  // undefined code, such as G84 in the mill files.
  EXPECT_EQ(ParseBlockLine(*table, s, "A1", nullptr), ErrUnknownAddress);
}

}  // namespace
