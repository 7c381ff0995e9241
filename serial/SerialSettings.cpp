/*
 * Finds, reads and writes the settings file, and turns its text values into a line configuration.
 * The values are held as text, so a write puts back what was read, apart from the limits applied
 * on reading. portConfig() interprets them only when a port is set up, and lineFlowControl() then
 * reduces the flow bits to the one mode the line takes.
 */
#include "serial/SerialSettings.h"

#include <cstdlib>
#include <filesystem>
#include <strings.h>
#include <unistd.h>

#include "platform/Profile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLineSetting = "LineSetting";
constexpr const char* kGeneral = "General";

// Text values are read into a 128-byte buffer: at most 127 characters of a value count.
std::string readText(const plat::Profile& p, const char* key, const char* fallback) {
  std::string s = p.GetString(kLineSetting, key, fallback);
  if (s.size() > 127) s.resize(127);
  return s;
}

// The leading decimal number of a text, 0 when there is none.
int leadingNumber(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

// The first folder holding the file wins: executable, current, then system. When none has it,
// found is false and the path returned is where a new file belongs, in the current folder; it is
// empty if that folder is unknown.
std::string findSettingsFile(const SettingsFolders& folders, bool& found) {
  for (const std::string* dir : {&folders.executableDir, &folders.currentDir, &folders.systemDir}) {
    if (dir->empty()) continue;
    fs::path candidate = fs::path(*dir) / kSettingsFileName;
    std::error_code ec;
    // With the error code, a folder that cannot be examined counts as not having the file instead
    // of throwing.
    if (fs::is_regular_file(candidate, ec)) {
      found = true;
      return candidate.string();
    }
  }
  found = false;
  if (folders.currentDir.empty()) return {};
  return (fs::path(folders.currentDir) / kSettingsFileName).string();
}

bool inExecutableFolder(const SettingsFolders& folders, const std::string& path) {
  if (folders.executableDir.empty() || path.empty()) return false;
  std::error_code ec;
  // Compares the folders themselves, not their spelling, so a symbolic link to the executable's
  // folder matches too. An error gives false.
  return fs::equivalent(fs::path(path).parent_path(), folders.executableDir, ec);
}

SettingsFolders processSettingsFolders() {
  SettingsFolders f;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) f.executableDir = exe.parent_path().string();
  fs::path cwd = fs::current_path(ec);
  if (!ec) f.currentDir = cwd.string();
  // An empty variable counts as unset.
  const char* sys = std::getenv("WKAV_SYSTEM_DIR");
  f.systemDir = (sys && *sys) ? sys : "/etc/korvanta";
  return f;
}

SerialSettings readSerialSettings(const std::string& path) {
  plat::Profile p(path);
  SerialSettings s;
  int port = p.GetInt(kLineSetting, "Port", 1);
  // Ports 0 to 4 are kept; 7, for example, becomes COM1.
  if (port < 0 || port > 4) port = 1;
  s.portName = "COM" + std::to_string(port);
  s.baudRate = readText(p, "BaudRate", "9600");
  s.dataBits = readText(p, "DataBits", "8");
  s.stopBits = readText(p, "StopBits", "1");
  s.parity = readText(p, "Parity", "None");
  s.flowControl = readText(p, "FlowControl", "Software");
  std::string protocol = p.GetString(kGeneral, "Protocol", "No");
  // Any casing of "yes" turns the log on; every other value leaves it off.
  s.log = ::strcasecmp(protocol.c_str(), "YES") == 0;
  return s;
}

bool writeSerialSettings(const std::string& path, const SerialSettings& s) {
  plat::Profile p(path);
  // "Port" is the single character after "COM": COM12 is stored as 1.
  std::string port = s.portName.size() > 3 ? s.portName.substr(3, 1) : std::string();
  // The changes are collected and handed over in a single Apply(), whose result is returned.
  plat::ProfileBatch b;
  b.WriteString(kLineSetting, "Port", port)
      .WriteString(kLineSetting, "BaudRate", s.baudRate)
      .WriteString(kLineSetting, "DataBits", s.dataBits)
      .WriteString(kLineSetting, "StopBits", s.stopBits)
      .WriteString(kLineSetting, "Parity", s.parity)
      .WriteString(kLineSetting, "FlowControl", s.flowControl)
      .WriteString(kGeneral, "Protocol", s.log ? "YES" : "NO");
  return p.Apply(b);
}

// Returns the stored number as it stands, without the 0 to 4 limit of readSerialSettings().
int readDefaultPortNumber(const std::string& path) { return plat::Profile(path).GetInt(kLineSetting, "Port", 1); }

// The comparison is exact: "Software" and "None" are recognised, and any other text, even
// "software", selects both hardware handshakes.
FlowBits flowBits(const std::string& flowControl) {
  FlowBits b;
  if (flowControl == "Software") {
    b.xonXoff = true;
  } else if (flowControl != "None") {
    b.dsrOutFlow = true;
    b.dtr = ControlLine::Handshake;
    b.ctsOutFlow = true;
    b.rts = ControlLine::Handshake;
  }
  return b;
}

// Numbers are not checked here: "9600 baud" gives 9600 and "fast" gives 0. Unrecognised stop bits
// or parity fall back to one stop bit and no parity.
PortConfig portConfig(const SerialSettings& s) {
  PortConfig c;
  c.baudRate = leadingNumber(s.baudRate);
  c.dataBits = leadingNumber(s.dataBits);
  c.stopBits = s.stopBits == "2" ? plat::StopBits::Two : plat::StopBits::One;
  c.parity = s.parity == "Even" ? plat::Parity::Even : s.parity == "Odd" ? plat::Parity::Odd : plat::Parity::None;
  c.flow = flowBits(s.flowControl);
  return c;
}

// The line takes one mode, so RTS/CTS goes before DTR/DSR, and both before XON/XOFF. The hardware
// case of flowBits() sets both handshakes and therefore ends as RtsCts.
plat::FlowControl lineFlowControl(const FlowBits& bits) {
  if (bits.ctsOutFlow || bits.rts == ControlLine::Handshake) return plat::FlowControl::RtsCts;
  if (bits.dsrOutFlow || bits.dtr == ControlLine::Handshake) return plat::FlowControl::DtrDsr;
  return bits.xonXoff ? plat::FlowControl::XonXoff : plat::FlowControl::None;
}
