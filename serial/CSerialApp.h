// The library's state, one per process: the settings from "WYSER.INI", the log, the port object and the
// receiver that gets every block of received bytes.
//
// Blocks go to the receiver as synchronous sends of the message channel: id kWmCopyData, wParam 0, lParam the
// tag kSerialBytesTag, the block as the bytes payload (its size is the block length). Below 4096 bytes the
// block ends with a 0 byte that counts in its length; a full block of 4096 bytes has none.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/MessageChannel.h"
#include "serial/CSerialPort.h"
#include "serial/SerialLog.h"
#include "serial/SerialSettings.h"

inline constexpr std::uint32_t kWmCopyData = 0x004A;
inline constexpr std::intptr_t kSerialBytesTag = 1;

class CSerialApp {
 public:
  struct Options {
    SettingsFolders folders;
    LocalTimeSource clock = systemLocalTime;
    plat::MessageChannel* channel = nullptr;  // the process's channel when null
  };

  // Loading the library: reads the settings, writes them back, creates the log when it is on. A settings file in
  // the executable's folder is only read: the log then goes to the current directory.
  explicit CSerialApp(Options options);
  // Unloading: closes the port, ending its thread, and the log.
  ~CSerialApp();
  CSerialApp(const CSerialApp&) = delete;
  CSerialApp& operator=(const CSerialApp&) = delete;

  int InitSerialPort(plat::ReceiverHandle window);
  void ExitSerialPort();
  int WriteSerialPort(const void* bytes, std::uint32_t count);
  int SerialPortSetting(int port, plat::ReceiverHandle window);
  int GetDefaultSerialPortNumber();

  // What is held now.
  SerialSettings settings() const;
  std::string settingsPath() const;
  plat::ReceiverHandle receiver() const;
  bool hasPort();
  bool logOpen() const { return log_.isOpen(); }
  // How many times a port object was opened so far: tells a reopening from settings applied again.
  std::uint64_t portOpenings() const { return openings_; }
  // The open port's line (null without one), to look at what reached the device.
  plat::SerialLine* line();

 private:
  bool openPort();   // with the held settings; needs exportMutex_
  void closePort();  // needs exportMutex_
  void discardLostPort();
  void setReceiver(int result, plat::ReceiverHandle window);
  void receiveLoop(CSerialPort& port);
  void deliver(CSerialPort& port, std::uint8_t* block, std::size_t n);
  void logLine(const std::string& prefix, std::string_view data);
  void storeSettings();

  plat::MessageChannel* channel_;
  LocalTimeSource clock_;
  SerialLog log_;

  // Serialises the exports: the port object is used only under it. The receive thread never takes it.
  std::mutex exportMutex_;
  std::unique_ptr<CSerialPort> port_;
  std::uint64_t openings_ = 0;

  // The settings and the receiver, read by the receive thread too.
  mutable std::mutex stateMutex_;
  SerialSettings settings_;
  std::string settingsPath_;
  bool readOnlySettings_ = false;  // the file is the program folder's: never written
  plat::ReceiverHandle receiver_ = plat::kNoReceiver;
};
