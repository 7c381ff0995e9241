/*
 * Exercises AppProfile, which keeps settings in INI files, against real files in a temporary
 * folder. The fixture gives a test its own folder and an AppProfile bound to it; tests write raw
 * bytes or call the writers, then compare both the values read back and the exact bytes on disk.
 * Calls fall into three groups: the Profile calls name their section in the program INI, the Ini
 * calls follow the active file and section chosen by SetIniFile and SetIniSection, and the Ui
 * calls use a second file. The last test runs the first two groups on separate threads to show
 * that switching the active file stays invisible to the program INI.
 */
#include "core/base/AppProfile.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// Owns a unique temporary folder: created with the object, deleted with all its contents when the
// object dies, so files never leak from one test into the next.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp overwrites the six X characters in place, so it needs this writable buffer; path_
    // takes a copy of the result before the buffer goes out of scope.
    std::string pattern = (std::filesystem::temp_directory_path() / "wkav-appprofile-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    // With an error_code, remove_all reports a failure here instead of throwing, and a throw from
    // a destructor would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // before the caller goes on.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class AppProfileTest : public ::testing::Test {
 protected:
  // Must stay declared before app_: members are built in order and app_ takes its path from here.
  // Destruction runs in reverse, so the folder also outlives app_.
  ScratchFolder dir_;
  AppProfile app_{dir_.Path(), "ZORMILL.INI", "WZORMILL"};
};

TEST_F(AppProfileTest, VectorReadsExactlyThreeNumbers) {
  struct Case {
    const char* text;  // nullptr: no such key
    bool withDefault;
    int result;
    ProfileVector expected;
  };
  const ProfileVector fallback{7, 8, 9};
  const Case cases[] = {
      {"1,2,3", true, 1, {1, 2, 3}},
      {"1,2", true, 0, {7, 8, 9}},           // too few: the default vector
      {"1,2,3,4", true, 1, {1, 2, 3}},       // anything after the third is ignored
      {"1 2 3", true, 0, {7, 8, 9}},         // blanks are not the separator
      {"", true, 0, {7, 8, 9}},
      {nullptr, true, 0, {7, 8, 9}},
      {"1,2", false, 0, {0, 0, 0}},          // no default: zeros
      {"-1.5, 2e2,\t.25", true, 1, {-1.5, 200, 0.25}},  // blanks before a number are skipped
      {"1 ,2,3", true, 0, {7, 8, 9}},        // but not before the comma
      {"a,2,3", true, 0, {7, 8, 9}},
      {"1,nan,3", true, 0, {7, 8, 9}},       // not finite: no number
      {"inf,2,3", true, 0, {7, 8, 9}},
      {"1,2,1e400", true, 0, {7, 8, 9}},
  };
  std::string text = "[Graphic]\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Keys are named after the row index, and a null text writes no line at all. Row 5 therefore
    // leaves v5 missing, while row 4 writes "v4=" with an empty value.
    if (cases[i].text) text += "v" + std::to_string(i) + "=" + cases[i].text + "\n";
  }
  WriteBytes(app_.ProgramIniPath(), text);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // No row expects -1, so a call that returned 0 without filling the vector would fail the
    // second check.
    ProfileVector out{-1, -1, -1};
    const int result =
        app_.GetProfileVector("Graphic", "v" + std::to_string(i), out, cases[i].withDefault ? &fallback : nullptr);
    const char* shown = cases[i].text ? cases[i].text : "(missing)";
    EXPECT_EQ(result, cases[i].result) << shown;
    EXPECT_EQ(out, cases[i].expected) << shown;
  }
}

TEST_F(AppProfileTest, TypedValuesRoundTrip) {
  ASSERT_TRUE(app_.WriteProfileVector("Graphic", "Eye", {1.5, -2, 1e-5}));
  ASSERT_TRUE(app_.WriteProfileDouble("Graphic", "Zoom", 0.125));
  // The leading 0 is the length member, which is not stored: the text below starts at 2,1 and
  // holds ten numbers. Reading sets length to the size of the structure instead.
  const WindowPlacement written{0, 2, 1, -32000, -32000, -1, -1, 10, 20, 810, 620};
  ASSERT_TRUE(app_.WriteProfilePlacement(written, "WindowSettings", "MainFrame"));
  // The bytes fix the number format as well: 1.5 and 0.125 carry no padding, and 1e-5 is written
  // as 1e-05.
  EXPECT_EQ(ReadBytes(app_.ProgramIniPath()),
            "[Graphic]\nEye=1.5,-2,1e-05\nZoom=0.125\n"
            "[WindowSettings]\nMainFrame=2,1,-32000,-32000,-1,-1,10,20,810,620\n");

  ProfileVector eye{};
  // Stored as Graphic and Eye but asked for in lower case: section and key names match without
  // regard to case.
  EXPECT_EQ(app_.GetProfileVector("graphic", "eye", eye, nullptr), 1);
  EXPECT_EQ(eye, (ProfileVector{1.5, -2, 1e-5}));
  EXPECT_EQ(app_.GetProfileDouble("Graphic", "Zoom", 1), 0.125);

  WindowPlacement read;
  ASSERT_EQ(app_.GetProfilePlacement(read, "WindowSettings", "MainFrame"), 1);
  EXPECT_EQ(read.length, sizeof(WindowPlacement));
  EXPECT_EQ(read.showCommand, 1u);
  EXPECT_EQ(read.minX, -32000);
  EXPECT_EQ(read.right, 810);
  EXPECT_EQ(read.bottom, 620);
}

TEST_F(AppProfileTest, PlacementNeedsAllTenNumbers) {
  // The key nine is one number short, and bad has a letter in the tenth place; both must give 0
  // like a missing key. Blanks after the commas in spaced do no harm, and its tenth number, 4,
  // lands in bottom.
  WriteBytes(app_.ProgramIniPath(),
             "[W]\nnine=2,1,0,0,0,0,10,20,30\nbad=2,1,0,0,0,0,10,20,30,x\nspaced=2, 1, 0, 0, 0, 0, 1, 2, 3, 4\n");
  for (const char* key : {"nine", "bad", "missing"}) {
    WindowPlacement p;
    EXPECT_EQ(app_.GetProfilePlacement(p, "W", key), 0) << key;
  }
  WindowPlacement p;
  EXPECT_EQ(app_.GetProfilePlacement(p, "W", "spaced"), 1);
  EXPECT_EQ(p.bottom, 4);
}

// The default replaces only a missing or empty value. Text that is present but not a number, such
// as fast, gives 0.0 rather than 4.5.
TEST_F(AppProfileTest, DoubleReadsDefaultWhenMissingOrEmptyAndZeroWhenNotANumber) {
  WriteBytes(app_.ProgramIniPath(), "[Settings]\nEmpty=\nWord=fast\nNum=2.5\n");
  EXPECT_EQ(app_.GetProfileDouble("Settings", "Missing", 4.5), 4.5);
  EXPECT_EQ(app_.GetProfileDouble("Settings", "Empty", 4.5), 4.5);
  EXPECT_EQ(app_.GetProfileDouble("Settings", "Word", 4.5), 0.0);
  EXPECT_EQ(app_.GetProfileDouble("Settings", "Num", 4.5), 2.5);
}

// The prefix chooses the base: 0x10 is 16 and 010 is 8. Text that is no number gives the default
// here, unlike in the int and double routines, and GetIniInt reads the same 010 as decimal 10.
TEST_F(AppProfileTest, GetIniLongReadsLikePercentLi) {
  WriteBytes(dir_.Path() / "MACHINE.INI",
             "[Settings]\nhex=0x10\noct=010\ndec=-25\nword=abc\nempty=\n[Axis0]\nhex=0x20\n");
  app_.SetIniFile("MACHINE.INI");
  const std::pair<const char*, long> cases[] = {
      {"hex", 16}, {"oct", 8}, {"dec", -25}, {"word", 99}, {"empty", 99}, {"missing", 99}};
  for (const auto& [key, expected] : cases) EXPECT_EQ(app_.GetIniLong(key, 99), expected) << key;
  // The int and double routines read a text that is not a number as 0.
  EXPECT_EQ(app_.GetIniInt("word", 99), 0);
  EXPECT_EQ(app_.GetIniDouble("word", 99), 0.0);
  EXPECT_EQ(app_.GetIniInt("oct", 99), 10);

  // The section changes while the file stays the same, so hex now comes from [Axis0] as 0x20,
  // which is 32. Calling it without an argument returns to Settings, where hex is 16 again.
  app_.SetIniSection("Axis0");
  EXPECT_EQ(app_.GetIniLong("hex", 0), 32);
  app_.SetIniSection();
  EXPECT_EQ(app_.IniSection(), "Settings");
  EXPECT_EQ(app_.GetIniLong("hex", 0), 16);
}

TEST_F(AppProfileTest, ActiveIniReadsAndWritesItsFileAndSection) {
  // Before any SetIniFile the active INI is the program INI.
  EXPECT_EQ(app_.IniFile(), app_.ProgramIniPath());
  ASSERT_TRUE(app_.WriteIniInt("Units", 1));
  EXPECT_EQ(app_.GetProfileInt("Settings", "Units", 0), 1);

  app_.SetIniFile("TOOLS.INI");
  app_.SetIniSection("Tool01");
  // The blanks around the text are written to the file as given; they are removed on reading, as
  // the two checks further down show.
  ASSERT_TRUE(app_.WriteIniString("Desc", "  1/4 end mill  "));
  ASSERT_TRUE(app_.WriteIniDouble("Diameter", 0.25));
  ASSERT_TRUE(app_.WriteIniInt("Station", 3));
  EXPECT_EQ(ReadBytes(dir_.Path() / "TOOLS.INI"), "[Tool01]\nDesc=  1/4 end mill  \nDiameter=0.25\nStation=3\n");
  EXPECT_EQ(app_.GetIniString("desc", ""), "1/4 end mill");
  EXPECT_EQ(app_.GetIniDouble("Diameter", 0), 0.25);
  EXPECT_EQ(app_.GetIniInt("Station", 0), 3);

  // SetIniFile goes back to "Settings"; the program INI was never touched.
  app_.SetIniFile("TOOLS.INI");
  EXPECT_EQ(app_.IniSection(), "Settings");
  EXPECT_EQ(ReadBytes(app_.ProgramIniPath()), "[Settings]\nUnits=1\n");
}

TEST_F(AppProfileTest, SetIniFileMakesTheFileWritable) {
  const auto file = dir_.Path() / "KAVMILL.INI";
  WriteBytes(file, "[Settings]\nUnits=0\n");
  ::chmod(file.c_str(), 0444);
  // The file was just set to mode 0444. The owner's write bit is checked before anything is
  // written, because a process running as root could write even without it.
  app_.SetIniFile("KAVMILL.INI");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_TRUE(app_.WriteIniInt("Units", 1));
  EXPECT_EQ(ReadBytes(file), "[Settings]\nUnits=1\n");
}

TEST_F(AppProfileTest, ReadOnlySettingsStopOnlyTheActiveIniWriters) {
  const std::string original = "[Settings]\nUnits=0\n";
  WriteBytes(app_.ProgramIniPath(), original);
  // The active INI is pointed at the program INI on purpose: both groups of writers now aim at one
  // file, so the flag has to tell them apart by call and not by path.
  app_.SetIniFile("ZORMILL.INI");
  app_.SetAppFlags(AppProfile::kSettingsReadOnly);

  // A suppressed write still returns true, so the caller cannot see it from the result; only the
  // unchanged bytes show it.
  EXPECT_TRUE(app_.WriteIniInt("Units", 1));
  EXPECT_TRUE(app_.WriteIniDouble("Feed", 2.5));
  EXPECT_TRUE(app_.WriteIniString("Name", "x"));
  EXPECT_EQ(ReadBytes(app_.ProgramIniPath()), original);

  // The typed routines, the framework's calls and the user-interface file still write.
  EXPECT_TRUE(app_.WriteProfileDouble("Graphic", "Zoom", 2));
  EXPECT_TRUE(app_.WriteProfileInt("Settings", "AppFlags", 0));
  EXPECT_TRUE(app_.WriteUiInt("Editor", "Tab", 4));
  EXPECT_EQ(ReadBytes(app_.ProgramIniPath()), "[Settings]\nUnits=0\nAppFlags=0\n[Graphic]\nZoom=2\n");

  app_.ClearAppFlags(AppProfile::kSettingsReadOnly);
  EXPECT_TRUE(app_.WriteIniInt("Units", 1));
  EXPECT_EQ(app_.GetIniInt("Units", 0), 1);
}

TEST_F(AppProfileTest, FailedWriteIsReportedAndChangesNothingElse) {
  auto trace = std::make_shared<plat::RecordingTraceSink>();
  plat::ScopedTraceSink tracing(trace);
  // The folder does not exist, so the file cannot be created. Choosing it raises no error; the
  // failure appears at the first write, as a false result and a trace line.
  app_.SetIniFile("missing-folder/MACHINE.INI");
  EXPECT_FALSE(app_.WriteIniInt("Units", 1));
  EXPECT_FALSE(app_.WriteIniString("Name", "x"));
  EXPECT_TRUE(trace->contains("MACHINE.INI could not be written"));
  // The program INI is reached as before.
  EXPECT_TRUE(app_.WriteProfileInt("Settings", "Units", 2));
  EXPECT_EQ(app_.GetProfileInt("Settings", "Units", 0), 2);
}

TEST_F(AppProfileTest, UserInterfaceFile) {
  EXPECT_EQ(app_.UiFilePath(), dir_.Path() / "WZORMILL.INI");
  // Nothing has been written yet, so the file is missing and reads give the caller's default, or
  // an empty string where none is passed.
  EXPECT_EQ(app_.GetUiInt("Editor", "TabSize", 8), 8);
  EXPECT_EQ(app_.GetUiString("Editor", "Font"), "");
  EXPECT_EQ(app_.GetUiString("Editor", "Font", "Courier"), "Courier");
  ASSERT_TRUE(app_.WriteUiInt("Editor", "TabSize", 4));
  ASSERT_TRUE(app_.WriteUiString("Tip", "Shown", "yes"));
  EXPECT_EQ(app_.GetUiInt("editor", "tabsize", 8), 4);
  EXPECT_EQ(ReadBytes(dir_.Path() / "WZORMILL.INI"), "[Editor]\nTabSize=4\n[Tip]\nShown=yes\n");

  const std::string longText(5000, 'x');
  ASSERT_TRUE(app_.WriteUiString("Document", "Long", longText));
  // The long text is written with success, but reading returns at most its first kMaxUiString
  // characters.
  EXPECT_EQ(app_.GetUiString("Document", "Long"), longText.substr(0, AppProfile::kMaxUiString));

  // The third argument is a bare name that gets .INI appended, whereas the program INI name
  // already carries its extension.
  const AppProfile router(dir_.Path(), "TVR.INI", "Pelrouter");
  EXPECT_EQ(router.UiFilePath(), dir_.Path() / "Pelrouter.INI");
  EXPECT_EQ(router.ProgramIniPath(), dir_.Path() / "TVR.INI");
}

// One thread switches the active INI back and forth and writes through it while
// another reads the program INI: the reader never sees the switch.
TEST(AppProfileThreads, ActiveIniSwitchIsNotSeenByOtherReads) {
  ScratchFolder dir;
  AppProfile app(dir.Path(), "ZORMILL.INI", "WZORMILL");
  ASSERT_TRUE(app.WriteProfileInt("Settings", "Units", 1));
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::thread reader([&] {
    while (!done.load()) {
      // The default of -1 makes a lookup in the wrong file count as an error too, not just a wrong
      // number. Errors are counted in an atomic and checked after both threads have ended.
      if (app.GetProfileInt("Settings", "Units", -1) != 1) ++wrong;
    }
  });
  std::thread switcher([&] {
    for (int i = 0; i < 200; ++i) {
      app.SetIniFile(i % 2 ? "A.INI" : "B.INI");
      app.WriteIniInt("Units", i + 100);
      app.GetIniInt("Units", 0);
    }
    // Ends the reader's loop; without it the join of the reader would wait forever.
    done = true;
  });
  switcher.join();
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(app.GetProfileInt("Settings", "Units", -1), 1);
  app.SetIniFile("A.INI");
  // Odd rounds write to A.INI, and the last round is i = 199, so the value left there is 199 + 100
  // = 299.
  EXPECT_EQ(app.GetIniInt("Units", 0), 299);
}

}  // namespace
