/*
 * Exercises plat::Profile on real files in a scratch folder: reading, writing, refused changes,
 * locale, and changes made on disk behind an open object. The larger tests are tables whose rows
 * carry their own input and expected result, and raw reads of the file check the bytes without
 * going through the object under test. AtomicFile's hook, called between the finished temporary
 * file and the rename, lets two tests observe or stop a write at that point. The hook outlives the
 * call that sets it, so a test that sets it in the test process must clear it again.
 */
#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <functional>
#include <locale>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/IniDocument.h"
#include "ProfileTestSupport.h"

namespace {

using profiletest::ReadBytes;
using profiletest::ScratchFolder;
using profiletest::WriteBytes;

// --- Reading ---------------------------------------------------------------

constexpr const char* kReadFixture =
    "; settings of the test machine\n"
    "Top=outside any section\n"
    "[Settings]\n"
    "Units=1\n"
    "units=2\n"
    "Name =  Mill One  \n"
    "Quoted=\"  padded  \"\n"
    "Single='single'\n"
    "Mismatch=\"open\n"
    "OnlyQuotes=\"\"\n"
    "Inner=\"a\"b\"\n"
    "Empty=\n"
    "NoValueLine\n"
    ";Commented=1\n"
    "Inline=5 ; not a comment\n"
    "[ Spaced Section ]\n"
    "Key = spaced\n"
    "[settings]\n"
    "Units=3\n"
    "Late=never seen\n"
    "[Other]\n"
    "Key=other\r\n";

// One lookup in the fixture. An expected "<default>" means the key must count as missing, which
// keeps it apart from a key that is present with an empty value.
struct ReadCase {
  const char* section;
  const char* key;
  const char* expected;
};

TEST(Profile, ReadsStringsAsPrivateProfilesDo) {
  ScratchFolder dir;
  WriteBytes(dir / "T.INI", kReadFixture);
  const plat::Profile ini(dir / "T.INI");
  const ReadCase cases[] = {
      {"Settings", "Units", "1"},            // first key wins
      {"SETTINGS", "uNiTs", "1"},            // names ignore case
      {"Settings", "Late", "<default>"},     // a second section of the same name is never seen
      {"Settings", "Name", "Mill One"},      // blanks around names and values go
      {"Settings", "Quoted", "  padded  "},  // one pair of quotes goes, the blanks inside stay
      {"Settings", "Single", "single"},
      {"Settings", "Mismatch", "\"open"},
      {"Settings", "OnlyQuotes", ""},
      {"Settings", "Inner", "a\"b"},
      {"Settings", "Empty", ""},             // present but empty is not missing
      {"Settings", "NoValueLine", "<default>"},
      {"Settings", "Commented", "<default>"},
      {"Settings", ";Commented", "<default>"},
      {"Settings", "Inline", "5 ; not a comment"},
      {"spaced section", "KEY", "spaced"},
      {"", "Top", "<default>"},              // keys above the first section belong to none
      {"Missing", "Units", "<default>"},
      {"Other", "Key", "other"},             // a CRLF line end is not part of the value
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(ini.GetString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
  }
  // The second [settings] header adds no entry, since it differs from the first only in case, and
  // names come back in file order with the blanks inside the brackets removed.
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Settings", "Spaced Section", "Other"}));
  // A repeated key is listed once under its first spelling, so "units=2" is absent. The line
  // without '=' and the commented line are no keys either.
  EXPECT_EQ(ini.KeyNames("settings"), (std::vector<std::string>{"Units", "Name", "Quoted", "Single", "Mismatch",
                                                                "OnlyQuotes", "Inner", "Empty", "Inline"}));
}

TEST(Profile, MissingFileGivesDefaults) {
  ScratchFolder dir;
  const plat::Profile ini(dir / "NONE.INI");
  EXPECT_EQ(ini.GetString("Settings", "Name", "dflt"), "dflt");
  EXPECT_EQ(ini.GetInt("Settings", "Units", 7), 7);
  EXPECT_EQ(ini.GetLong("Settings", "Flags", 9), 9);
  EXPECT_EQ(ini.GetDouble("Settings", "Feed", 2.5), 2.5);
  EXPECT_FALSE(ini.HasKey("Settings", "Name"));
  EXPECT_TRUE(ini.SectionNames().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "NONE.INI"));
}

// One text read through all three number getters, which follow different rules: "010" is 10 as an
// int, 8 as a long and 10.0 as a double.
struct NumberCase {
  const char* text;  // nullptr: the key is missing
  int asInt;
  long asLong;
  double asDouble;
};

// The three defaults differ from each other and from every parsed result in the table, so a
// mismatch shows whether a getter fell back or really read a number.
TEST(Profile, ReadsNumbers) {
  constexpr int kIntDefault = -1;
  constexpr long kLongDefault = -2;
  constexpr double kDoubleDefault = -3.5;
  const NumberCase cases[] = {
      {"42", 42, 42, 42.0},
      {"-7", -7, -7, -7.0},
      {"12abc", 12, 12, 12.0},                               // the leading number counts
      {"abc", 0, kLongDefault, 0.0},                         // not a number: 0, but the default through "%li"
      {"", kIntDefault, kLongDefault, kDoubleDefault},       // empty: the default
      {nullptr, kIntDefault, kLongDefault, kDoubleDefault},  // missing: the default
      {"0x10", 0, 16, 16.0},                                 // hexadecimal only through "%li" (and as a C float)
      {"010", 10, 8, 10.0},                                  // octal only through "%li"
      {"08", 8, 0, 8.0},                                     // "%li" stops at the first non-octal digit
      {"-0x1F", 0, -31, -31.0},
      {"1.5", 1, 1, 1.5},
      {"1e3", 1, 1, 1000.0},
      {"  9  ", 9, 9, 9.0},
      {"\"5\"", 5, 5, 5.0},
      {"+3", 3, 3, 3.0},
      {"99999999999", INT_MAX, 99999999999L, 99999999999.0},  // out of int range: the nearest int
      {"-", 0, kLongDefault, 0.0},
  };
  ScratchFolder dir;
  std::string text = "[N]\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // A null text writes no line at all, while an empty one writes a bare key: row 4 becomes "k4="
    // and row 5 leaves no k5 in the file. That separates the empty case from the missing one.
    if (cases[i].text) text += "k" + std::to_string(i) + "=" + cases[i].text + "\n";
  }
  WriteBytes(dir / "N.INI", text);
  const plat::Profile ini(dir / "N.INI");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string key = "k" + std::to_string(i);
    const char* shown = cases[i].text ? cases[i].text : "(missing)";
    EXPECT_EQ(ini.GetInt("N", key, kIntDefault), cases[i].asInt) << shown;
    EXPECT_EQ(ini.GetLong("N", key, kLongDefault), cases[i].asLong) << shown;
    EXPECT_EQ(ini.GetDouble("N", key, kDoubleDefault), cases[i].asDouble) << shown;
  }
}

// --- Writing ---------------------------------------------------------------

struct WriteCase {
  const char* name;
  std::optional<std::string> before;  // nothing: no file yet
  // Makes the change and returns what the Profile call returned; the test expects true even from
  // rows that change nothing.
  std::function<bool(plat::Profile&)> change;
  std::string after;
};

// Each row compares the whole file, not just the key it touched, so a lost comment, a changed line
// end or an added final newline fails as surely as a wrong value.
TEST(Profile, WritesChangeOnlyTheirOwnLines) {
  const WriteCase cases[] = {
      {"replace keeps comments, unknown keys and the key's spelling",
       "; head\n[A]\nx=1\n; note\nUnknown = keep\n[B]\ny=2\n",
       [](plat::Profile& p) { return p.WriteString("a", "X", "9"); },
       "; head\n[A]\nx=9\n; note\nUnknown = keep\n[B]\ny=2\n"},
      {"replace keeps CRLF", "[A]\r\nx=1\r\ny=2\r\n", [](plat::Profile& p) { return p.WriteInt("A", "y", 3); },
       "[A]\r\nx=1\r\ny=3\r\n"},
      {"a new key takes the file's line end", "[A]\r\nx=1\r\n[B]\r\n",
       [](plat::Profile& p) { return p.WriteString("A", "z", "5"); }, "[A]\r\nx=1\r\nz=5\r\n[B]\r\n"},
      {"mixed line ends stay line by line", "[A]\nx=1\r\ny=2\n",
       [](plat::Profile& p) { return p.WriteString("A", "x", "0"); }, "[A]\nx=0\r\ny=2\n"},
      {"a new key goes after the section's last key", "[A]\nx=1\n; trailing\n\n[B]\ny=2\n",
       [](plat::Profile& p) { return p.WriteString("A", "new", "v"); }, "[A]\nx=1\nnew=v\n; trailing\n\n[B]\ny=2\n"},
      {"a key in an empty section follows the header", "[A]\n[B]\n",
       [](plat::Profile& p) { return p.WriteString("A", "k", "v"); }, "[A]\nk=v\n[B]\n"},
      {"a missing section is appended", "[A]\nx=1", [](plat::Profile& p) { return p.WriteString("B", "k", "v"); },
       "[A]\nx=1\n[B]\nk=v\n"},
      {"a missing file is created", std::nullopt, [](plat::Profile& p) { return p.WriteInt("S", "k", -5); },
       "[S]\nk=-5\n"},
      {"the first of duplicate sections and keys is written", "[A]\nx=1\nx=2\n[a]\nx=3\n",
       [](plat::Profile& p) { return p.WriteString("A", "X", "7"); }, "[A]\nx=7\nx=2\n[a]\nx=3\n"},
      {"doubles are written with %g", "[A]\n",
       [](plat::Profile& p) {
         // The chain stops at the first write that fails, so a false result also leaves the later
         // keys out of the file. "%g" keeps six significant digits, which turns 1234567 into
         // 1.23457e+06: doubles with more digits do not survive a round trip.
         return p.WriteDouble("A", "a", 0.1) && p.WriteDouble("A", "b", 1e-5) && p.WriteDouble("A", "c", 1234567.0) &&
                p.WriteDouble("A", "d", 2.0);
       },
       "[A]\na=0.1\nb=1e-05\nc=1.23457e+06\nd=2\n"},
      {"delete a key: every line of it in the first section", "[A]\nx=1\ny=2\nX=3\n[B]\nx=4\n",
       [](plat::Profile& p) { return p.DeleteKey("a", "x"); }, "[A]\ny=2\n[B]\nx=4\n"},
      {"delete a section: every section of that name with its lines", "; c\n[A]\nx=1\n; about A\n[B]\ny=2\n[a]\nz=3\n",
       [](plat::Profile& p) { return p.DeleteSection("a"); }, "; c\n[B]\ny=2\n"},
      {"deleting what is not there changes nothing", "[A]\r\nx=1",
       [](plat::Profile& p) { return p.DeleteKey("A", "y") && p.DeleteKey("Q", "x") && p.DeleteSection("Q"); },
       "[A]\r\nx=1"},
      {"writing the same value changes nothing", "[A]\nx=1", [](plat::Profile& p) { return p.WriteInt("A", "x", 1); },
       "[A]\nx=1"},
      {"a batch", "[A]\nx=1\n[Old]\nq=1\n",
       [](plat::Profile& p) {
         // The changes of a batch take effect in the order they were added. Here n=3 is written to
         // B and then deleted again, so B ends with only d=0.25; with the delete first, n would
         // remain.
         return p.Apply(plat::ProfileBatch()
                            .WriteString("A", "x", "2")
                            .WriteInt("B", "n", 3)
                            .WriteDouble("B", "d", 0.25)
                            .DeleteSection("Old")
                            .DeleteKey("B", "n"));
       },
       "[A]\nx=2\n[B]\nd=0.25\n"},
  };
  for (const WriteCase& c : cases) {
    ScratchFolder dir;
    const auto path = dir / "W.INI";
    // Without a starting text no file is made, so the Profile begins on a path that does not exist
    // and the write has to create it.
    if (c.before) WriteBytes(path, *c.before);
    plat::Profile ini(path);
    EXPECT_TRUE(c.change(ini)) << c.name;
    EXPECT_EQ(ReadBytes(path), c.after) << c.name;
    // A fresh parse of what is on disk reads what the cache reads.
    EXPECT_EQ(plat::IniDocument(ReadBytes(path)).Text(), c.after) << c.name;
  }
}

TEST(Profile, WrittenValuesReadBack) {
  ScratchFolder dir;
  plat::Profile ini(dir / "R.INI");
  // The blanks at both ends are written as given but trimmed again on reading, so this value comes
  // back as "Zor  Mill". Only the two blanks inside survive; keeping the outer ones would take
  // quotes around the value.
  ASSERT_TRUE(ini.WriteString("Settings", "Title", "  Zor  Mill  "));
  ASSERT_TRUE(ini.WriteInt("Settings", "Count", -12));
  ASSERT_TRUE(ini.WriteDouble("Settings", "Feed", 12.75));
  // The lower-case section name must find the existing [Settings] header. If case mattered, a
  // second section would appear and the byte comparison at the end would fail.
  ASSERT_TRUE(ini.WriteString("settings", "Empty", ""));
  const plat::Profile other(dir / "R.INI");  // a second object on the same file
  EXPECT_EQ(other.GetString("SETTINGS", "title", ""), "Zor  Mill");
  EXPECT_EQ(other.GetInt("Settings", "Count", 0), -12);
  // 12.75 is exact in binary and short enough for "%g", so comparing for equality is valid here.
  EXPECT_EQ(other.GetDouble("Settings", "Feed", 0), 12.75);
  EXPECT_TRUE(other.HasKey("Settings", "Empty"));
  EXPECT_EQ(ReadBytes(dir / "R.INI"), "[Settings]\nTitle=  Zor  Mill  \nCount=-12\nFeed=12.75\nEmpty=\n");
}

TEST(Profile, UntouchedFileRoundTripsByteForByte) {
  ScratchFolder dir;
  // Packs in what a parser tends to normalize: a byte order mark, mixed line ends, text after a
  // header, tabs around a key, raw bytes, an unclosed header and a last line without a newline.
  // The lookups below still have to work on it.
  const std::string original =
      "\xEF\xBB\xBF[A]\r\nx=1\n  ; indented comment  \r\n\r\n[B] trailing text\nweird line without equals\n"
      "\tk\t=\t\"v\"\t\r\nbinary=\x01\x02\xff\n[unclosed\nlast=no newline";
  WriteBytes(dir / "U.INI", original);
  // The inode and modification time are taken before any access. Comparing bytes alone would not
  // notice a rewrite that puts identical content back.
  struct stat before {};
  ASSERT_EQ(::stat((dir / "U.INI").c_str(), &before), 0);

  plat::Profile ini(dir / "U.INI");
  EXPECT_EQ(ini.GetString("A", "x", ""), "1");
  EXPECT_EQ(ini.GetString("B", "k", ""), "v");
  EXPECT_EQ(ini.GetString("unclosed", "last", ""), "no newline");
  EXPECT_TRUE(ini.WriteString("A", "x", "1"));  // same value: no write
  // Deleting an absent key succeeds, because the wanted state already holds, and it must not touch
  // the file either.
  EXPECT_TRUE(ini.DeleteKey("B", "absent"));

  struct stat after {};
  ASSERT_EQ(::stat((dir / "U.INI").c_str(), &after), 0);
  EXPECT_EQ(ReadBytes(dir / "U.INI"), original);
  // A file replaced by rename gets a new inode, and one rewritten in place gets a new modification
  // time, so together these two checks cover both ways of writing.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(plat::IniDocument(original).Text(), original);

  // A real change rewrites one line and keeps every other byte.
  ASSERT_TRUE(ini.WriteString("B", "binary", "text"));
  std::string expected = original;
  // The replaced length is 10: seven characters of "binary=" and three raw bytes. The line end
  // after them stays, as do the mixed line ends elsewhere.
  expected.replace(expected.find("binary=\x01\x02\xff"), 10, "binary=text");
  EXPECT_EQ(ReadBytes(dir / "U.INI"), expected);
}

TEST(Profile, BatchReachesTheFileAsOneUpdate) {
  ScratchFolder dir;
  const auto path = dir / "B.INI";
  WriteBytes(path, "[Keep]\nk=1\n[Gone]\ng=1\n");
  plat::Profile ini(path);

  std::vector<std::string> replacements;  // what each replacement put on disk
  // The hook runs once for each replacement, when the temporary file is complete but not yet
  // renamed. Recording its content there yields both the number of file updates and what each
  // would have made visible.
  plat::AtomicFile::SetBeforeRenameHook(
      [&](const std::filesystem::path& temporary, const std::filesystem::path&) { replacements.push_back(ReadBytes(temporary)); });
  const bool ok = ini.Apply(plat::ProfileBatch()
                                .WriteInt("Axis0", "Steps", 200)
                                .WriteInt("Axis1", "Steps", 400)
                                .WriteString("Keep", "k", "2")
                                .DeleteSection("Gone"));
  // The lambda refers to the local vector, so it has to be gone before this test returns;
  // otherwise a later write in the same process would call it with a dangling reference.
  plat::AtomicFile::SetBeforeRenameHook({});

  EXPECT_TRUE(ok);
  // One entry for four changes proves that no reader could have seen a half-applied batch. This is
  // an ASSERT because the next line indexes the vector.
  ASSERT_EQ(replacements.size(), 1u);
  EXPECT_EQ(replacements[0], "[Keep]\nk=2\n[Axis0]\nSteps=200\n[Axis1]\nSteps=400\n");
  EXPECT_EQ(ReadBytes(path), replacements[0]);
}

// --- Failures --------------------------------------------------------------

TEST(Profile, RefusedWritesLeaveTheFileAlone) {
  const std::string original = "[A]\nx=1\n";
  const std::pair<const char*, std::function<bool(plat::Profile&)>> cases[] = {
      {"line break in a value", [](plat::Profile& p) { return p.WriteString("A", "x", "1\n[Security]\nPwd="); }},
      {"carriage return in a key", [](plat::Profile& p) { return p.WriteString("A", "x\ry", "1"); }},
      {"'=' in a key", [](plat::Profile& p) { return p.WriteString("A", "a=b", "1"); }},
      {"key that reads as a comment", [](plat::Profile& p) { return p.WriteString("A", ";k", "1"); }},
      {"key that reads as a section", [](plat::Profile& p) { return p.WriteString("A", "[k", "1"); }},
      {"']' in a section", [](plat::Profile& p) { return p.WriteString("A]x", "k", "1"); }},
      {"empty section", [](plat::Profile& p) { return p.WriteString("", "k", "1"); }},
      {"empty key", [](plat::Profile& p) { return p.WriteString("A", " ", "1"); }},
      {"one bad change spoils the batch",
       [](plat::Profile& p) { return p.Apply(plat::ProfileBatch().WriteInt("A", "y", 2).WriteString("A", "z", "\n")); }},
  };
  for (const auto& [name, change] : cases) {
    ScratchFolder dir;
    WriteBytes(dir / "F.INI", original);
    plat::Profile ini(dir / "F.INI");
    EXPECT_FALSE(change(ini)) << name;
    // For the batch row this also shows that the valid y=2, added before the bad change, was not
    // written on its own.
    EXPECT_EQ(ReadBytes(dir / "F.INI"), original) << name;
  }
}

TEST(Profile, WriteThatCannotBeDoneReturnsFailure) {
  ScratchFolder dir;
  // No such folder.
  plat::Profile nowhere(dir / "missing" / "X.INI");
  EXPECT_FALSE(nowhere.WriteInt("A", "x", 1));

  // A read-only file stays as it is (also for root, who could write it).
  WriteBytes(dir / "RO.INI", "[A]\nx=1\n");
  ::chmod((dir / "RO.INI").c_str(), 0444);
  // Replacing a file by rename needs write permission on the folder, not on the file, so a
  // read-only target would not by itself stop such a write. The refusal has to come from looking
  // at the file's mode.
  plat::Profile readOnly(dir / "RO.INI");
  EXPECT_FALSE(readOnly.WriteInt("A", "x", 2));
  // The refused value must not stay in the cache, or the object would report 2 while the file
  // still says 1.
  EXPECT_EQ(readOnly.GetInt("A", "x", 0), 1);
  ::chmod((dir / "RO.INI").c_str(), 0644);
  // The same object succeeds once the mode allows it, so an earlier failure is not remembered.
  EXPECT_TRUE(readOnly.WriteInt("A", "x", 2));
  EXPECT_EQ(ReadBytes(dir / "RO.INI"), "[A]\nx=2\n");

  // Something that exists but cannot be read is never replaced by a new file.
  std::filesystem::create_directory(dir / "DIR.INI");
  // A directory stands in for a path that exists but cannot be read as a file. Reads fall back to
  // the default as for a missing file, but a write must not take it for one and create it.
  plat::Profile folder(dir / "DIR.INI");
  EXPECT_EQ(folder.GetInt("A", "x", 5), 5);
  EXPECT_FALSE(folder.WriteInt("A", "x", 1));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "DIR.INI"));

  // A file too large to be a settings file is not read, nor replaced by a
  // rewrite that would drop what could not be read.
  WriteBytes(dir / "HUGE.INI", "[A]\nx=1\n");
  // Growing the file by resize pads it with zero bytes to one byte past the limit. The real "x=1"
  // is still at its start, so getting the default 5 below shows that no part of the content was
  // used.
  std::filesystem::resize_file(dir / "HUGE.INI", plat::Profile::kMaxFileSize + 1);
  plat::Profile huge(dir / "HUGE.INI");
  EXPECT_EQ(huge.GetInt("A", "x", 5), 5);
  EXPECT_FALSE(huge.WriteInt("A", "x", 2));
  EXPECT_EQ(std::filesystem::file_size(dir / "HUGE.INI"), plat::Profile::kMaxFileSize + 1);
}

TEST(Profile, PermissionsAndLinksSurviveAWrite) {
  ScratchFolder dir;
  WriteBytes(dir / "REAL.INI", "[A]\nx=1\n");
  ::chmod((dir / "REAL.INI").c_str(), 0640);
  // The relative target is resolved against the link's own folder, so the link works wherever the
  // scratch folder lies.
  std::filesystem::create_symlink("REAL.INI", dir / "LINK.INI");
  plat::Profile viaLink(dir / "LINK.INI");
  ASSERT_TRUE(viaLink.WriteInt("A", "x", 2));
  // Renaming onto the link's path would replace the link by a regular file and leave REAL.INI with
  // the old value. The write has to follow the link and replace its target.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "LINK.INI"));
  EXPECT_EQ(ReadBytes(dir / "REAL.INI"), "[A]\nx=2\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "REAL.INI").c_str(), &st), 0);
  // st_mode also holds the file type, so the mask keeps only the permission bits and the set-id
  // and sticky bits. A replacement is a new file and gets mode 0640 only if the writer copies it
  // over.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// --- Locale ----------------------------------------------------------------

// Restores the C locale however the test ends.
class GermanLocale {
 public:
  GermanLocale() {
    // std::locale throws if the system has no de_DE.UTF-8, which happens before the global locale
    // is changed. The test then fails with an exception, not by running in the wrong locale.
    previous_ = std::locale::global(std::locale("de_DE.UTF-8"));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
  }
  ~GermanLocale() {
    // Setting the global C++ locale also sets the C one when that locale has a name, so the
    // explicit setlocale comes second and has the last word.
    std::locale::global(previous_);
    std::setlocale(LC_ALL, "C");
  }

 private:
  std::locale previous_;
};

// German writes 0.5 as "0,5" and may group thousands, either of which would make the file
// unreadable elsewhere. Reading is at risk too: a scan that follows the locale would stop "2.5" at
// the point and give 2.
TEST(Profile, NumbersStayInTheCLocaleUnderAGermanLocale) {
  ScratchFolder dir;
  WriteBytes(dir / "L.INI", "[A]\nread=2.5\nvec=1.5,2\n");
  plat::Profile ini(dir / "L.INI");
  {
    GermanLocale german;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%g", 0.5);
    // Guards the test itself: if the locale had not taken effect, all the checks below would pass
    // without proving anything.
    ASSERT_STREQ(shown, "0,5") << "the German locale is not in effect";

    EXPECT_TRUE(ini.WriteDouble("A", "half", 0.5));
    EXPECT_TRUE(ini.WriteDouble("A", "big", 1234567.0));
    EXPECT_TRUE(ini.WriteInt("A", "thousands", 1234567));
    EXPECT_EQ(ini.GetDouble("A", "read", 0), 2.5);
    EXPECT_EQ(ini.GetDouble("A", "half", 0), 0.5);
  }
  EXPECT_EQ(ReadBytes(dir / "L.INI"), "[A]\nread=2.5\nvec=1.5,2\nhalf=0.5\nbig=1.23457e+06\nthousands=1234567\n");
}

// --- The file on disk changes under us -------------------------------------

TEST(Profile, FileChangedOnDiskIsReadAgain) {
  // One way the file can change without the object's knowledge. The expected value is that of x
  // afterwards, with -1 for a missing key.
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> change;
    int expected;
  };
  const Case cases[] = {
      {"replaced by rename",
       [](const std::filesystem::path& p) {
         WriteBytes(p.string() + ".new", "[A]\nx=2\n");
         std::filesystem::rename(p.string() + ".new", p);
       },
       2},
      {"rewritten in place, same size",
       [](const std::filesystem::path& p) {
         WriteBytes(p, "[A]\nx=3\n");
         // Make sure the clock moved even on a coarse file-system clock.
         const timespec times[2] = {{0, UTIME_OMIT}, {1234567, 89}};
         ::utimensat(AT_FDCWD, p.c_str(), times, 0);
       },
       3},
      {"removed", [](const std::filesystem::path& p) { std::filesystem::remove(p); }, -1},
      {"written by another process",
       [](const std::filesystem::path& p) {
         // The child is a separate process with its own copy of the cache, so the parent can learn
         // of the write only from the file. The child leaves by _exit, which skips the test
         // framework's and the C++ runtime's exit work, and the parent waits for it so that its
         // next read cannot run ahead of the write.
         const pid_t child = ::fork();
         if (child == 0) {
           plat::Profile(p).WriteInt("A", "x", 4);
           ::_exit(0);
         }
         int status = 0;
         ::waitpid(child, &status, 0);
       },
       4},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    const auto path = dir / "C.INI";
    WriteBytes(path, "[A]\nx=1\n");
    plat::Profile ini(path);
    // This read fills the cache with x=1. Without it the read after the change would be the
    // object's first and could not show a stale cache.
    ASSERT_EQ(ini.GetInt("A", "x", -1), 1) << c.name;
    c.change(path);
    EXPECT_EQ(ini.GetInt("A", "x", -1), c.expected) << c.name;
    // A write after the change builds on the new file, not on the old cache.
    ASSERT_TRUE(ini.WriteInt("A", "y", 9)) << c.name;
    // A write from the old cache would bring x=1 back. In the "removed" row the write creates a
    // new file that holds only y, so x must still read as -1.
    EXPECT_EQ(ini.GetInt("A", "x", -1), c.expected) << c.name;
  }
}

// A writer killed after its temporary file is complete but before the rename.
TEST(Profile, KilledWriterLeavesTheOldFile) {
  ScratchFolder dir;
  const auto path = dir / "K.INI";
  const std::string original = "; machine\r\n[Settings]\r\nUnits=1\r\n";
  WriteBytes(path, original);

  // The child uses this pipe to report that it has reached the hook, so the parent kills it at a
  // known point and not after a guessed delay.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    // Set after the fork, so the hook exists only in the child; the parent's own write further
    // down runs without it.
    plat::AtomicFile::SetBeforeRenameHook([&](const std::filesystem::path&, const std::filesystem::path&) {
      const char c = 'r';
      (void)!::write(ready[1], &c, 1);
      // pause returns after a handled signal, so the loop keeps the child from going on to the
      // rename.
      for (;;) ::pause();
    });
    plat::Profile(path).WriteInt("Settings", "Units", 2);
    ::_exit(3);  // not reached: the parent kills us at the hook
  }
  ::close(ready[1]);
  // The parent has closed its write end by now. If the child ended without reaching the hook, the
  // read would return 0 and fail the ASSERT, where an open write end would block it forever.
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Confirms that the child died from the signal; a normal exit with status 3 would mean the write
  // had run to its end.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  EXPECT_EQ(ReadBytes(path), original);
  // Names everything in the folder except the settings file, which is how an abandoned temporary
  // file shows up without the test knowing its name.
  auto leftovers = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
      if (e.path().filename() != "K.INI") names.push_back(e.path().filename().string());
    }
    return names;
  };
  const auto left = leftovers();  // the killed writer's temporary file, complete
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(ReadBytes(dir / left[0]), "; machine\r\n[Settings]\r\nUnits=2\r\n");
  plat::Profile ini(path);
  EXPECT_EQ(ini.GetInt("Settings", "Units", 0), 1);
  // Starts from the old content on disk, not from the dead writer's file: Units goes from 1 to 3
  // and the 2 is never seen.
  ASSERT_TRUE(ini.WriteInt("Settings", "Units", 3));
  EXPECT_EQ(ReadBytes(path), "; machine\r\n[Settings]\r\nUnits=3\r\n");
  EXPECT_TRUE(leftovers().empty()) << "the next write clears what the dead writer left";
}

}  // namespace
