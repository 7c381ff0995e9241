// The library's line settings: the "WYSER.INI" search, the reading rules of each key, the write-back and the
// port configuration the texts give.
#pragma once

#include <string>

#include "platform/SerialLine.h"

// The settings as held: texts as read, applied by the exact-text rules of portConfig().
struct SerialSettings {
  std::string portName = "COM1";
  std::string baudRate = "9600";
  std::string dataBits = "8";
  std::string stopBits = "1";
  std::string parity = "None";
  std::string flowControl = "Software";
  bool log = false;  // "General"/"Protocol"
};

// Where the settings file is looked for, in this order.
struct SettingsFolders {
  std::string executableDir;  // the folder of the host program (not this library)
  std::string currentDir;
  std::string systemDir;      // stands in for the Windows directory
};

inline constexpr const char* kSettingsFileName = "WYSER.INI";
inline constexpr const char* kLogFileName = "WYSER.LOG";

// The first existing "WYSER.INI" of the folders; without one the current directory's file (empty when the current
// directory is not known). found tells which case it was.
//
// Where none exists the file is made in the current directory, not in the executable's folder: an installed
// program folder is not the user's to write. The current directory is searched second, so the next load finds
// the file made there (the control programs make their data folder current).
std::string findSettingsFile(const SettingsFolders& folders, bool& found);

// The file lies in the executable's folder: it is read, never written (nor the log beside it).
bool inExecutableFolder(const SettingsFolders& folders, const std::string& path);

// The folders of this process: the executable's folder, the current directory and the system folder from the
// environment variable "WKAV_SYSTEM_DIR" (default /etc/korvanta).
SettingsFolders processSettingsFolders();

SerialSettings readSerialSettings(const std::string& path);
// Writes the held settings back; false when the file could not be written (callers ignore it).
bool writeSerialSettings(const std::string& path, const SerialSettings& s);
// "LineSetting"/"Port" as it stands in the file, default 1, no range check.
int readDefaultPortNumber(const std::string& path);

// How the DTR and RTS lines are driven.
enum class ControlLine { Enabled, Handshake };

// The flow-control bits a "FlowControl" text gives.
struct FlowBits {
  bool dsrOutFlow = false;
  ControlLine dtr = ControlLine::Enabled;
  bool ctsOutFlow = false;
  ControlLine rts = ControlLine::Enabled;
  bool xonXoff = false;  // output and input
  bool operator==(const FlowBits&) const = default;
};

// The line configuration the held texts give.
struct PortConfig {
  int baudRate = 9600;
  int dataBits = 8;
  plat::Parity parity = plat::Parity::None;
  plat::StopBits stopBits = plat::StopBits::One;
  FlowBits flow;
};

PortConfig portConfig(const SerialSettings& s);
FlowBits flowBits(const std::string& flowControl);
// The flow control a Linux tty can give for the bits: the DSR side of the hardware handshake has no
// counterpart there, so a handshake runs on RTS/CTS alone.
plat::FlowControl lineFlowControl(const FlowBits& bits);
