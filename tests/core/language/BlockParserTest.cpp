#include "core/language/BlockParser.h"

#include "core/base/EngineErrors.h"
#include "core/base/PtrList.h"
#include "core/language/CodeTable.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"

#include "tests/core/language/ParseErrorList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// One letter of each kind the parser acts on.
const char* const kFixtureTable = R"(Parser fixture.
{
";(%"
{
'G
(0 '\129' 0)
(1 '\129' 1)
(20 '\140' 0 (2))
(81 '\137' 4)
(81.1 '\137' 7)
(90 '\131' 1)
(91 '\131' 0)
}
{
'M
(0 '\160' 1)
(1 '\201' 0)
(5 '\165' 0)
(6 '\172' 9)
(11 '\171' 4)
(12 '\171' 5)
(14 '\174' 3)
(15 '\175' 3)
(20 '\163' 0)
(77 '\174' 40)
(78 '\172' 32)
}
{
'X
(* '\192' 0)
}
{
'Y
(* '\192' 1)
}
{
'Z
(* '\192' 2)
}
{
'U
(* '\204' 0)
}
{
'I
(* '\193' 0)
}
{
'V
(* '' 192)
}
{
'T
(* '\172' 3)
}
{
'B
(* '\2' 0 (1))
}
{
'C
(* '\3' 0 (1))
}
{
'K
(* '\100' 0)
}
{
'F
(*)
}
{
'/
(* '' 199 (1))
}
{
'&
(* '' 200 (1))
}
{
'@
(* '\205' 0 (1))
}
{
'#
(1 '\160' 0 (0) "G1X1Y2")
(2 '\160' 0 (0) "#2")
(4 '\160' 0 (0) "Z7(")
(5 '\160' 0 (0) "G99")
(10 '\160' 0 (0) "#11")
(11 '\160' 0 (0) "#12")
(12 '\160' 0 (0) "#13")
(13 '\160' 0 (0) "X4")
(20 '\160' 0 (0) "#21")
(21 '\160' 0 (0) "#22")
(22 '\160' 0 (0) "#23")
(23 '\160' 0 (0) "#24")
(24 '\160' 0 (0) "X5")
(30 '\160' 0 (0) "X1/ Y1")
}
})";

std::string Number(double v)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// A compact picture of what a line left in the parse state: the groups and
// letters it named, its coordinates, the skip flag and the user flags.
std::string Describe(const ParseState& s)
{
  std::string out;
  auto add = [&](const std::string& item) { out += (out.empty() ? "" : " ") + item; };
  for (int g = 0; g < kGGroupCount; ++g)
    if (s.gGroupMask & (1u << g)) add("G" + std::to_string(g) + "=" + std::to_string(s.gCodes[g]));
  for (int m = 0; m < kMGroupCount; ++m)
    if (s.mGroupMask & (1u << m)) add("M" + std::to_string(m) + "=" + std::to_string(s.mCodes[m]));
  for (int l = 0; l < kLetterCount; ++l)
    if (s.letterMask & (1u << l)) add(std::string(1, static_cast<char>('A' + l)) + "=" + Number(s.letters[l]));
  for (int a = 0; a < kParseAxes; ++a) {
    if (s.endPointMask & (1u << a))
      add(std::string(s.incrementalMask & (1u << a) ? "i" : "e") + std::to_string(a) + "=" + Number(s.endPoint[a]));
    if (s.centreMask & (1u << a)) add("c" + std::to_string(a) + "=" + Number(s.centre[a]));
  }
  if (s.skipFlag & 1u) add("skip");
  if (s.userFlags) add("user=" + std::to_string(s.userFlags));
  return out;
}

struct ParseCase {
  std::string line;
  std::uint32_t options;  // interpreter option flags
  int pass;
  int result;
  std::vector<std::pair<int, int>> errors;  // code, column
  const char* state;
};

constexpr std::uint32_t kSkipOn = kInterpOptionalSkip;
constexpr std::uint32_t kStopOn = kInterpOptionalStop;

class BlockParserTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(LoadCodeTableText(table_, kFixtureTable), 0);
    state_.interp = &interp_;
  }

  void Check(const ParseCase& c)
  {
    SCOPED_TRACE("line \"" + c.line + "\"");
    state_ = ParseState{};
    state_.interp = &interp_;
    interp_.optionFlags = c.options;
    interp_.flow.pass = c.pass;
    ParseErrorList errors;
    EXPECT_EQ(ParseBlockLine(table_, state_, c.line, errors.list), c.result);
    std::vector<std::pair<int, int>> got;
    for (auto const* e : errors.Records()) {
      got.emplace_back(e->code, e->column);
      EXPECT_EQ(e->text, InterpErrorText(e->code));
      EXPECT_EQ(e->line, 0);
    }
    EXPECT_EQ(got, c.errors);
    EXPECT_EQ(Describe(state_), c.state);
  }

  CodeTable table_;
  InterpreterState interp_;
  ParseState state_;
};

TEST_F(BlockParserTest, LinesWithTheirStatesAndErrors)
{
  using V = std::vector<std::pair<int, int>>;
  ParseCase const cases[] = {
      {"", 0, 1, 0, V{}, ""},
      {"X1.5 Y-2", 0, 1, 0, V{}, "X=1.5 Y=-2 e0=1.5 e1=-2"},
      {"x1g1", 0, 1, 0, V{}, "G1=1 G=1 X=1 e0=1"},
      // A blank between letter and number: X has no number, "-" is no letter.
      {"X -2", 0, 1, 1030, V{{1030, 1}, {1028, 3}}, "X=0"},
      {"Y", 0, 1, 1030, V{{1030, 1}}, "Y=0"},
      {"X[2*3]", 0, 1, 0, V{}, "X=6 e0=6"},
      {"G[81.1]", 0, 1, 0, V{}, "G9=4 G=81.1"},  // bracketed keys truncate
      {"G81.1", 0, 1, 0, V{}, "G9=7 G=81.1"},
      {"G81.15", 0, 1, 0, V{}, "G9=7 G=81.15"},
      {"X[1+] Y1", 0, 1, 1030, V{{1030, 1}}, "X=0 Y=1 e1=1"},
      {"X[1E-3]", 0, 1, 0, V{}, "X=0.001 e0=0.001"},
      {"X[SQRT(-1)] Y1", 0, 1, 1030, V{{1030, 1}}, "X=0 Y=1 e1=1"},  // no NaN reaches a coordinate
      // Numbers beyond a double are refused as a failed expression is: no infinity reaches a coordinate.
      {"X1e400 Y-1e400 Z2", 0, 1, 1030, V{{1030, 1}, {1030, 8}}, "X=0 Y=0 Z=2 e2=2"},
      {"X1e308", 0, 1, 0, V{}, "X=1e+308 e0=1e+308"},
      {"X[2 Y1", 0, 1, 1030, V{{1030, 1}, {1028, 2}}, "X=0 Y=1 e1=1"},
      {"X[" + std::string(64, '1') + "]", 0, 1, 1030, V{{1030, 1}}, "X=0"},
      {"X[" + std::string(63, '1') + "]", 0, 1, 0, V{}, "X=1.11111e+62 e0=1.11111e+62"},
      {"X1 (Y2", 0, 1, 0, V{}, "X=1 e0=1"},  // terminator: the line ends quietly
      {"%", 0, 1, 0, V{}, ""},
      {"G1 M99 G2 X1", 0, 1, 1027, V{{1027, 4}, {1027, 8}}, "G1=1 G=2 M=99 X=1 e0=1"},
      {"K1", 0, 1, 1028, V{{1028, 1}}, "K=1"},  // a type the parser has no action for
      {"\xc4" "5 X1", 0, 1, 1028, V{{1028, 1}}, "X=1 e0=1"},  // bytes above 0x7F are unknown letters
      {"X" + std::string(200, '1'), 0, 1, 1028, V{{1028, 129}}, "X=1.11111e+126 e0=1.11111e+126"},
      {"U1 I2", 0, 1, 0, V{}, "I=2 U=1 i0=1 c0=2"},
      {"V2 V7", 0, 1, 1028, V{{1028, 4}}, "V=7 e2=2"},  // axis from the program, outside 0..3
      {"B", 0, 1, 0, V{}, "B=0 user=1"},
      {"C", 0, 1, 0, V{}, "C=0"},
      {"@ X1", 0, 1, 0, V{}, "X=1 e0=1"},
      {"G20 X1", 0, 1, 0, V{}, "G12=0 G=20"},  // the entry ends the line
      {"M20 X1", 0, 1, 0, V{}, "M3=0 M=20"},   // M group 3 ends the line
      {"M5 X1", 0, 1, 0, V{}, "M5=0 M=5"},     // so does group 5
      {"M6 T3 M6", 0, 1, 0, V{}, "M12=520 M=6 T=3"},
      {"M11 M12", 0, 1, 0, V{}, "M11=48 M=12"},
      {"M78", 0, 1, 1028, V{{1028, 1}}, "M=78"},  // no hook bit 32
      {"M14", 0, 1, 0, V{}, "M14=3 M=14 user=8"},
      {"M14 M15", 0, 1, 0, V{}, "M14=3 M15=3 M=15"},
      {"M77", 0, 1, 1028, V{{1028, 1}}, "M=77"},
      // Optional stop only while the option is on.
      {"M1", 0, 1, 0, V{}, "M=1"},
      {"M1", kStopOn, 1, 0, V{}, "M0=1 M=1"},
      // Block skip by pass count, always active.
      {"/ X1", 0, 1, 0, V{}, "skip"},
      {"/2 X1", 0, 1, 0, V{}, "skip"},
      {"/2 X1", 0, 2, 0, V{}, "X=1 e0=1"},
      {"/2 X1", 0, 3, 0, V{}, "skip"},
      {"/1 X1", 0, 1, 0, V{}, "X=1 e0=1"},
      {"/1 X1", 0, 3, 0, V{}, "X=1 e0=1"},
      {"/-1 X1", 0, 1, 0, V{}, "X=1 e0=1"},
      {"/-1 X1", 0, 2, 0, V{}, "skip"},
      {"X1 /2 Y1", 0, 1, 0, V{}, "X=1 e0=1 skip"},  // words before the skip stay
      // Optional block skip: ignored while the option is off.
      {"&2 X1", 0, 1, 0, V{}, "X=1 e0=1"},
      {"&2 X1", kSkipOn, 1, 0, V{}, "skip"},
      {"&2 X1", kSkipOn, 2, 0, V{}, "X=1 e0=1"},
      // Macros: expanded in place, errors at the macro word's column.
      {"#1", 0, 1, 0, V{}, "G1=1 G=1 X=1 Y=2 e0=1 e1=2"},
      {"#4 Y3", 0, 1, 0, V{}, "Y=3 Z=7 e1=3 e2=7"},  // a terminator ends only the macro
      {"X1 #5 Y2", 0, 1, 1027, V{{1027, 4}}, "G=99 X=1 Y=2 e0=1 e1=2"},
      {"#30 Z1", 0, 1, 0, V{}, "X=1 Z=1 e0=1 e2=1 skip"},  // a skip inside ends only the macro
      {"#10", 0, 1, 0, V{}, "X=4 e0=4"},  // four macros deep
      {"#20", 0, 1, 1051, V{{1051, 1}}, ""},
      {"#2", 0, 1, 1051, V{{1051, 1}}, ""},
  };
  for (auto const& c : cases) Check(c);
}

TEST_F(BlockParserTest, WithoutErrorListTheFirstErrorEndsTheLine)
{
  EXPECT_EQ(ParseBlockLine(table_, state_, "G1 M99 X1", nullptr), ErrUnknownCode);
  EXPECT_EQ(Describe(state_), "G1=1 G=1 M=99");
  EXPECT_EQ(ParseBlockLine(table_, state_, "X1 Y2", nullptr), 0);
  EXPECT_EQ(Describe(state_), "X=1 Y=2 e0=1 e1=2");
}

TEST_F(BlockParserTest, ModalCodesPersistAndMasksResetPerLine)
{
  ASSERT_EQ(ParseBlockLine(table_, state_, "G1 X1 M6", nullptr), 0);
  ASSERT_EQ(ParseBlockLine(table_, state_, "Y2", nullptr), 0);
  EXPECT_EQ(state_.gCodes[1], 1);
  EXPECT_EQ(state_.mCodes[12], 1 << 9);
  EXPECT_EQ(state_.endPoint[0], 1);
  EXPECT_EQ(Describe(state_), "Y=2 e1=2");
  // The hook set is cleared by the first hook word of a new line.
  ASSERT_EQ(ParseBlockLine(table_, state_, "T1", nullptr), 0);
  EXPECT_EQ(state_.mCodes[12], 1 << 3);
}

TEST_F(BlockParserTest, ScanNumberTakesAtMost127Characters)
{
  std::size_t end = 0;
  EXPECT_DOUBLE_EQ(ScanNumber("1.5e2X", &end), 150);
  EXPECT_EQ(end, 5u);
  EXPECT_DOUBLE_EQ(ScanNumber("-.5", &end), -0.5);
  EXPECT_EQ(end, 3u);
  EXPECT_DOUBLE_EQ(ScanNumber("+-5", &end), 0);
  EXPECT_EQ(end, 0u);
  EXPECT_DOUBLE_EQ(ScanNumber("2E", &end), 2);
  EXPECT_EQ(end, 1u);
  std::string const digits(300, '9');
  ScanNumber(digits, &end);
  EXPECT_EQ(end, kNumberBuffer - 1);
}

TEST(ParseState, SettersAndTakers)
{
  ParseState s;
  EXPECT_EQ(SetLetterValue(s, 26, 1), ErrUnknownAddress);
  EXPECT_EQ(SetLetterValue(s, -1, 1), ErrUnknownAddress);
  EXPECT_EQ(SetLetterValue(s, 'Q' - 'A', 4), 0);
  EXPECT_DOUBLE_EQ(TakeWordValue(s, 'Q' - 'A'), 4);
  EXPECT_FALSE(LetterGiven(s, 'Q'));
  EXPECT_EQ(SetGGroupCode(s, 18, 1), ErrUnknownGroup);
  EXPECT_EQ(SetMGroupCode(s, 16, 1), ErrUnknownGroup);
  EXPECT_EQ(SetEndPointValue(s, 4, 1), ErrUnknownAddress);
  EXPECT_EQ(SetCentreValue(s, -1, 1), ErrUnknownAddress);
  EXPECT_EQ(SetMGroupCode(s, 15, 32), ErrUnknownAddress);

  // End points: incremental when any axis was, or in G91 (G group 3 = 0).
  s.gCodes[3] = 1;
  SetEndPointValue(s, 0, 1);
  SetEndPointValue(s, 2, 3);
  AxisVector v{};
  TakeEndPoint(s, v);
  EXPECT_EQ(v.mask, 0x5);
  EXPECT_EQ(v.kind & 0xF, CoordAbsolute);
  EXPECT_DOUBLE_EQ(v.values[2], 3);
  EXPECT_EQ(s.endPointMask, 0);
  SetEndPointValueIncremental(s, 1, 2);
  TakeEndPoint(s, v);
  EXPECT_EQ(v.kind & 0xF, CoordIncremental);
  EXPECT_EQ(s.incrementalMask, 0x2);  // kept until the next line
  s.gCodes[3] = 0;
  ResetParseState(s);
  SetEndPointValue(s, 0, 1);
  TakeEndPoint(s, v);
  EXPECT_EQ(v.kind & 0xF, CoordIncremental);

  // Arc centres: absolute only in G90 with the absolute centre mode.
  for (auto [distance, mode, kind] : {std::tuple{1, 1, CoordAbsolute}, {1, 0, CoordIncremental},
                                      {0, 1, CoordIncremental}}) {
    s.gCodes[3] = distance;
    SetArcCentreMode(s, mode);
    SetCentreValue(s, 1, 5);
    TakeArcCentre(s, v);
    EXPECT_EQ(v.kind & 0xF, kind);
    EXPECT_EQ(v.mask, 0x2);
    EXPECT_EQ(s.centreMask, 0);
  }
}

TEST(ParseState, DefaultModalSettingsMergeOnlyWhatTheyName)
{
  ModalSettings d;
  EXPECT_EQ(GetDefaultModalSettings(&d), &d);
  ModalSettings const expected{{-1, 1, 0, 1, -1, 0, -1, 0, 0, 0, 0, 0, 2, 0, -1, 3, 0, 0}};
  EXPECT_EQ(d.codes, expected.codes);
  EXPECT_EQ(GetDefaultModalSettings(nullptr)->codes, expected.codes);

  ParseState s;
  s.gCodes.fill(7);
  MergeModalSettings(s, d);
  for (int g = 0; g < kGGroupCount; ++g) EXPECT_EQ(s.gCodes[g], expected.codes[g] == -1 ? 7 : expected.codes[g]) << g;
}

}  // namespace
