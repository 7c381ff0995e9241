/*
 * Checks how "WYSER.INI" is found, read, turned into line settings and written back. The first
 * tests call the reading functions directly on small files or texts. The later ones construct a
 * CSerialApp over scratch folders, whose constructor searches for the file, loads it and writes it
 * back or creates it, and then compare the object's state with what lies on disk. The folder order
 * is program folder, current directory, system folder.
 */
#include "serial/SerialSettings.h"

#include <gtest/gtest.h>

#include "serial/CSerialApp.h"
#include "tests/serial/PtyPair.h"
#include "tests/serial/SerialTestSupport.h"

using plat::Parity;
using plat::StopBits;

namespace {

// Builds a settings file of the two sections. Each text passed must end its own lines with "\r\n",
// because "[General]" follows the first one directly.
std::string ini(const std::string& lineSetting, const std::string& general = "") {
  return "[LineSetting]\r\n" + lineSetting + "[General]\r\n" + general;
}

}  // namespace

// The port is read in two ways. The port name keeps 0 and 4 but falls back to "COM1" for 5 and -1,
// while the default port number is returned as written, so "Port=5" gives "COM1" and 5. Text
// without digits counts as 0 and gives "COM0". Stop bits and parity need the exact text: "2.0" is
// not "2", and "even" is not "Even", so both get the defaults.
TEST(SerialSettings, KeysFollowTheirExactTextRules) {
  struct Case {
    const char* file;
    const char* port;
    int defaultPort;
    StopBits stop;
    Parity parity;
    bool log;
  } cases[] = {
      {"Port=0\r\n", "COM0", 0, StopBits::One, Parity::None, false},
      {"Port=5\r\n", "COM1", 5, StopBits::One, Parity::None, false},
      {"Port=4\r\n", "COM4", 4, StopBits::One, Parity::None, false},
      {"Port=-1\r\n", "COM1", -1, StopBits::One, Parity::None, false},
      {"Port=two\r\n", "COM0", 0, StopBits::One, Parity::None, false},
      {"StopBits=2\r\n", "COM1", 1, StopBits::Two, Parity::None, false},
      {"StopBits=1.5\r\n", "COM1", 1, StopBits::One, Parity::None, false},
      {"StopBits=2.0\r\n", "COM1", 1, StopBits::One, Parity::None, false},
      {"Parity=Even\r\n", "COM1", 1, StopBits::One, Parity::Even, false},
      {"Parity=Odd\r\n", "COM1", 1, StopBits::One, Parity::Odd, false},
      {"Parity=even\r\n", "COM1", 1, StopBits::One, Parity::None, false},
      {"Parity=ODD\r\n", "COM1", 1, StopBits::One, Parity::None, false},
      {"Parity=Mark\r\n", "COM1", 1, StopBits::One, Parity::None, false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    writeFile(dir / "WYSER.INI", ini(c.file));
    std::string path = (dir / "WYSER.INI").string();
    SerialSettings s = readSerialSettings(path);
    PortConfig pc = portConfig(s);
    EXPECT_EQ(s.portName, c.port) << c.file;
    EXPECT_EQ(readDefaultPortNumber(path), c.defaultPort) << c.file;
    EXPECT_EQ(pc.stopBits, c.stop) << c.file;
    EXPECT_EQ(pc.parity, c.parity) << c.file;
  }
}

// Only the case is ignored. The whole value must match, so "YES!" leaves the log off, as does "1".
TEST(SerialSettings, ProtocolYesInAnyCaseTurnsTheLogOn) {
  struct Case {
    const char* value;
    bool log;
  } cases[] = {{"YES", true}, {"yes", true}, {"Yes", true}, {"No", false}, {"1", false}, {"YES!", false}};
  for (const Case& c : cases) {
    ScratchDir dir;
    writeFile(dir / "WYSER.INI", ini("", std::string("Protocol=") + c.value + "\r\n"));
    EXPECT_EQ(readSerialSettings((dir / "WYSER.INI").string()).log, c.log) << c.value;
  }
}

// "Software" and "None" count only in exactly this spelling. Any other text in the table, even
// "software", "NONE" or an empty one, gives the hardware handshake. Software and none differ in
// the last bit alone, which is what lineFlowControl must tell apart.
TEST(SerialSettings, FlowControlTextGivesTheLineBits) {
  const FlowBits software{false, ControlLine::Enabled, false, ControlLine::Enabled, true};
  const FlowBits none{false, ControlLine::Enabled, false, ControlLine::Enabled, false};
  const FlowBits handshake{true, ControlLine::Handshake, true, ControlLine::Handshake, false};
  struct Case {
    const char* text;
    FlowBits bits;
    plat::FlowControl line;
  } cases[] = {
      {"Software", software, plat::FlowControl::XonXoff}, {"None", none, plat::FlowControl::None},
      {"Hardware", handshake, plat::FlowControl::RtsCts}, {"software", handshake, plat::FlowControl::RtsCts},
      {"NONE", handshake, plat::FlowControl::RtsCts},     {"", handshake, plat::FlowControl::RtsCts},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(flowBits(c.text), c.bits) << c.text;
    EXPECT_EQ(lineFlowControl(flowBits(c.text)), c.line) << c.text;
  }
}

// The settings hold texts, and portConfig converts them when asked. Trailing text is dropped, so
// "4800 baud" gives 4800, and a text with no leading digits gives 0 rather than a default.
TEST(SerialSettings, NumbersAreTheLeadingDecimalValue) {
  SerialSettings s;
  s.baudRate = "19200";
  s.dataBits = "7";
  EXPECT_EQ(portConfig(s).baudRate, 19200);
  EXPECT_EQ(portConfig(s).dataBits, 7);
  s.baudRate = "4800 baud";
  s.dataBits = "eight";
  EXPECT_EQ(portConfig(s).baudRate, 4800);
  EXPECT_EQ(portConfig(s).dataBits, 0);
}

TEST(SerialSettings, LongTextValuesAreCutAt127Characters) {
  ScratchDir dir;
  writeFile(dir / "WYSER.INI", ini("FlowControl=" + std::string(300, 'h') + "\r\n"));
  EXPECT_EQ(readSerialSettings((dir / "WYSER.INI").string()).flowControl, std::string(127, 'h'));
}

TEST(SerialSettings, SearchTakesTheFirstFolderThatHasTheFile) {
  ScratchDir exe, cwd, sys;
  SettingsFolders folders{exe.str(), cwd.str(), sys.str()};
  // Starts as true so that the false below can only come from the call.
  bool found = true;
  // None yet: the current directory's is the one to make.
  EXPECT_EQ(findSettingsFile(folders, found), (cwd / "WYSER.INI").string());
  EXPECT_FALSE(found);

  // The files are added from the last folder searched to the first, so each new one must win over
  // those already there.
  writeFile(sys / "WYSER.INI", "");
  EXPECT_EQ(findSettingsFile(folders, found), (sys / "WYSER.INI").string());
  EXPECT_TRUE(found);
  writeFile(cwd / "WYSER.INI", "");
  EXPECT_EQ(findSettingsFile(folders, found), (cwd / "WYSER.INI").string());
  writeFile(exe / "WYSER.INI", "");
  EXPECT_EQ(findSettingsFile(folders, found), (exe / "WYSER.INI").string());
}

// An app without a settings file must hold the defaults and store them in the current directory,
// leaving the program folder empty.
TEST(SerialSettings, LoadingWithoutAFileUsesTheDefaultsAndCreatesOne) {
  ScratchDir exe, cwd;
  CSerialApp app(CSerialApp::Options{{exe.str(), cwd.str(), ""}, {}, nullptr});
  SerialSettings s = app.settings();
  EXPECT_EQ(s.portName, "COM1");
  EXPECT_EQ(s.baudRate, "9600");
  EXPECT_EQ(s.dataBits, "8");
  EXPECT_EQ(s.stopBits, "1");
  EXPECT_EQ(s.parity, "None");
  EXPECT_EQ(s.flowControl, "Software");
  EXPECT_FALSE(s.log);
  EXPECT_FALSE(app.logOpen());
  EXPECT_EQ(app.settingsPath(), (cwd / "WYSER.INI").string());
  EXPECT_EQ(app.GetDefaultSerialPortNumber(), 1);

  // Reading the new file back shows that what was written is understood by the reader too.
  SerialSettings back = readSerialSettings(app.settingsPath());
  EXPECT_EQ(back.portName, "COM1");
  EXPECT_EQ(back.flowControl, "Software");
  std::string text = readFile(cwd / "WYSER.INI");
  EXPECT_NE(text.find("Protocol=NO"), std::string::npos) << text;
  EXPECT_NE(text.find("Port=1"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(cwd / "WYSER.LOG"));
  EXPECT_TRUE(std::filesystem::is_empty(exe.path()));
}

// Values that the line cannot use literally, such as "38400x" or "1.5", are written back
// unchanged. Two entries do change: port 7 is outside the accepted range, was loaded as "COM1" and
// so is stored as 1, and "yes" was reduced to a flag that is written as "YES".
TEST(SerialSettings, WriteBackKeepsTheTextsAsHeld) {
  ScratchDir cwd;
  writeFile(cwd / "WYSER.INI", ini("Port=7\r\nBaudRate=38400x\r\nStopBits=1.5\r\nParity=even\r\n",
                                   "Protocol=yes\r\n"));
  CSerialApp app(CSerialApp::Options{{"", cwd.str(), ""}, {}, nullptr});
  std::string text = readFile(cwd / "WYSER.INI");
  for (const char* line : {"Port=1", "BaudRate=38400x", "StopBits=1.5", "Parity=even", "Protocol=YES"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
  // The log is on, so it was created beside the settings.
  EXPECT_TRUE(app.logOpen());
  EXPECT_TRUE(std::filesystem::exists(cwd / "WYSER.LOG"));
}

// The program folder of an installation is read only: the library reads a "WYSER.INI" found there first, but
// writes nothing into it, neither a new settings file, nor the write-back, nor the log, nor a port switch.
TEST(SerialSettings, AReadOnlyProgramFolderIsNeverWritten) {
  struct Case {
    const char* name;
    std::string programFile;  // the program folder's "WYSER.INI"; empty: none
    std::string madeIn;       // where the settings file is afterwards: "cwd" or "program"
  };
  const Case cases[] = {
      {"no file anywhere: made in the current directory", "", "cwd"},
      {"the program folder's, log on: read there, logged in the current directory",
       ini("Port=3\r\nBaudRate=19200\r\n", "Protocol=YES\r\n"), "program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir exe, cwd;
    if (!c.programFile.empty()) writeFile(exe / "WYSER.INI", c.programFile);
    // Lists name, content and last write time of each entry, so that even a rewrite with identical
    // bytes shows up as a difference.
    const auto snapshot = [&] {
      std::string listing;
      for (const auto& entry : std::filesystem::directory_iterator(exe.path()))
        listing += entry.path().filename().string() + ":" + readFile(entry.path()) + "|" +
                   std::to_string(entry.last_write_time().time_since_epoch().count()) + "\n";
      return listing;
    };
    // Taken after the settings file is placed, so that only what the library does can change it.
    const std::string before = snapshot();
    // Without write permission no entry can be made, removed or renamed in the folder. A file
    // already in it keeps its own permissions and could still be overwritten, which is why the
    // snapshots are compared as well.
    std::filesystem::permissions(exe.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
      // The app lives in an inner block, so whatever its destructor does also happens while the
      // folder is read only and before the second snapshot.
      CSerialApp app(CSerialApp::Options{{exe.str(), cwd.str(), ""}, {}, nullptr});
      const std::filesystem::path expected = (c.madeIn == "cwd" ? cwd.path() : exe.path()) / "WYSER.INI";
      EXPECT_EQ(app.settingsPath(), expected.string());
      if (c.madeIn == "program") {
        EXPECT_EQ(app.settings().portName, "COM3");
        EXPECT_EQ(app.settings().baudRate, "19200");
        EXPECT_TRUE(app.logOpen());
        EXPECT_TRUE(std::filesystem::exists(cwd / "WYSER.LOG"));
        EXPECT_FALSE(std::filesystem::exists(cwd / "WYSER.INI"));
      } else {
        EXPECT_TRUE(std::filesystem::exists(cwd / "WYSER.INI"));
      }
      // A port switch is stored only where the settings may be written.
      PtyPair line;
      // Port 4 must lead to the pseudo-terminal before the switch opens it. The mapping is set
      // through a static function and does not belong to the app, so it is cleared again below for
      // the tests that follow.
      plat::SerialLine::setPortPath(4, line.path());
      EXPECT_EQ(app.SerialPortSetting(4, plat::kNoReceiver), 1);
      app.ExitSerialPort();
      plat::SerialLine::clearPortPaths();
      // With the program folder's file in use, the port switch still succeeds but must not be
      // stored there; the final snapshot checks that.
      if (c.madeIn == "cwd") {
        EXPECT_NE(readFile(cwd / "WYSER.INI").find("Port=4"), std::string::npos);
      }
    }
    // Gives the owner full access again, since ScratchDir could not empty a read-only folder.
    std::filesystem::permissions(exe.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(snapshot(), before);
  }
}

// The current directory does not exist, so the settings file cannot be created. The app must still
// come up with the defaults and report the path it tried, and the default port is 1 although there
// is no file to read.
TEST(SerialSettings, AFailedWriteBackIsIgnored) {
  ScratchDir base;
  std::string missing = (base / "no-such-folder").string();
  CSerialApp app(CSerialApp::Options{{"", missing, ""}, {}, nullptr});
  EXPECT_EQ(app.settings().portName, "COM1");
  EXPECT_EQ(app.settingsPath(), missing + "/WYSER.INI");
  EXPECT_EQ(app.GetDefaultSerialPortNumber(), 1);
}
