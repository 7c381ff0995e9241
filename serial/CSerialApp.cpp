/*
 * Runs one serial port for callers on any thread and passes what it receives to a single receiver.
 * A call that acts on the port holds exportMutex_ throughout, and most such calls first drop a
 * port whose line was lost. The receive thread runs receiveLoop() and deliver(), sharing the
 * settings and the receiver with the callers under stateMutex_. Where both locks are needed,
 * exportMutex_ is taken first.
 */
#include "serial/CSerialApp.h"

#include <array>
#include <cstring>
#include <filesystem>

#include "serial/SerialBlock.h"

CSerialApp::CSerialApp(Options options)
    // The channel is made first so that, as a process-wide object, it outlives this one at exit.
    : channel_(options.channel ? options.channel : &plat::MessageChannel::global()),
      clock_(options.clock ? std::move(options.clock) : LocalTimeSource(systemLocalTime)) {
  bool found = false;
  settingsPath_ = findSettingsFile(options.folders, found);
  // Without a file the defaults of SerialSettings stay, and settingsPath_ already names the file
  // to create.
  if (found) settings_ = readSerialSettings(settingsPath_);
  // Must be set before storeSettings(), which checks it to decide whether the file may be written.
  readOnlySettings_ = inExecutableFolder(options.folders, settingsPath_);
  // Without a settings file this creates one; a failure to write is of no consequence.
  storeSettings();
  if (settings_.log) {
    const std::filesystem::path folder = readOnlySettings_ ? std::filesystem::path(options.folders.currentDir)
                                                           : std::filesystem::path(settingsPath_).parent_path();
    if (!folder.empty()) log_.create((folder / kLogFileName).string(), clock_());
  }
}

// The port goes first: its receive thread may write to the log until it has been joined.
CSerialApp::~CSerialApp() {
  ExitSerialPort();
  log_.close();
}

SerialSettings CSerialApp::settings() const {
  std::lock_guard lock(stateMutex_);
  return settings_;
}

std::string CSerialApp::settingsPath() const {
  std::lock_guard lock(stateMutex_);
  return settingsPath_;
}

plat::ReceiverHandle CSerialApp::receiver() const {
  std::lock_guard lock(stateMutex_);
  return receiver_;
}

bool CSerialApp::hasPort() {
  std::lock_guard lock(exportMutex_);
  discardLostPort();
  return port_ != nullptr;
}

// Does not discard a lost port, unlike hasPort(). The pointer is valid only until the port is
// closed.
plat::SerialLine* CSerialApp::line() {
  std::lock_guard lock(exportMutex_);
  return port_ ? &port_->line() : nullptr;
}

int CSerialApp::InitSerialPort(plat::ReceiverHandle window) {
  std::lock_guard lock(exportMutex_);
  discardLostPort();
  if (!port_) {
    openPort();
  } else {
    // A port that is already open keeps its line and thread; only the settings are applied again.
    port_->applySettings(portConfig(settings()));
  }
  int result = port_ ? 1 : 0;
  setReceiver(result, window);
  return result;
}

void CSerialApp::ExitSerialPort() {
  std::lock_guard lock(exportMutex_);
  {
    // Cleared before the close, so that blocks read from now on find no receiver.
    std::lock_guard state(stateMutex_);
    receiver_ = plat::kNoReceiver;
  }
  closePort();
}

int CSerialApp::WriteSerialPort(const void* bytes, std::uint32_t count) {
  std::lock_guard lock(exportMutex_);
  discardLostPort();
  if (!port_ || (bytes == nullptr && count > 0)) return 0;
  auto data = std::span(static_cast<const std::uint8_t*>(bytes), count);
  // A partial write counts as a failure and is not logged, though some bytes may have gone out.
  if (port_->write(data) != count) return 0;
  logLine(logTimeStamp(clock_()) + "  ", std::string_view(reinterpret_cast<const char*>(data.data()), count));
  return 1;
}

int CSerialApp::SerialPortSetting(int port, plat::ReceiverHandle window) {
  std::lock_guard lock(exportMutex_);
  discardLostPort();
  std::string name = "COM" + std::to_string(port);
  int result = 1;
  if (name != settings().portName || !port_) {
    std::string previous;
    {
      // The scope releases stateMutex_ before openPort(), which locks it again through settings().
      // The new name must be stored by then, because openPort() opens the held one.
      std::lock_guard state(stateMutex_);
      previous = settings_.portName;
      settings_.portName = name;
    }
    closePort();
    if (!openPort()) {
      // The old port is already closed, so none is open now. If COM1 was held and COM3 fails, COM1
      // is the held name again and the next InitSerialPort() opens it.
      std::lock_guard state(stateMutex_);
      settings_.portName = previous;
      result = 0;
    } else {
      storeSettings();
    }
  }
  setReceiver(result, window);
  return result;
}

void CSerialApp::storeSettings() {
  const std::string path = settingsPath();
  if (readOnlySettings_ || path.empty()) return;
  writeSerialSettings(path, settings());
}

int CSerialApp::GetDefaultSerialPortNumber() { return readDefaultPortNumber(settingsPath()); }

// A failed call or a dead handle also clears the receiver set earlier.
void CSerialApp::setReceiver(int result, plat::ReceiverHandle window) {
  bool valid = result != 0 && window != plat::kNoReceiver && channel_->isAlive(window);
  std::lock_guard state(stateMutex_);
  receiver_ = valid ? window : plat::kNoReceiver;
}

bool CSerialApp::openPort() {
  SerialSettings s = settings();
  auto port = std::make_unique<CSerialPort>();
  if (!port->open(s.portName)) return false;
  port->applySettings(portConfig(s));
  // The thread gets its port as an argument because it may run before port_ is assigned. On
  // failure the local object is destroyed, which closes the line.
  if (!port->startReceiveThread([this](CSerialPort& p) { receiveLoop(p); })) return false;
  port_ = std::move(port);
  ++openings_;
  return true;
}

void CSerialApp::closePort() {
  if (!port_) return;
  // The receive thread may be blocked in a synchronous send; cancelling it lets the thread end and
  // be joined.
  port_->close([this](plat::ReceiverHandle h) { channel_->cancelSends(h); });
  port_.reset();
}

// The receive thread cannot destroy its own port, which would mean joining itself. It only leaves
// the port marked as lost, and a later call cleans up here.
void CSerialApp::discardLostPort() {
  if (port_ && port_->lost()) closePort();
}

void CSerialApp::receiveLoop(CSerialPort& port) {
  std::array<std::uint8_t, CSerialPort::kBlockSize> buffer{};
  for (;;) {
    std::size_t n = 0;
    CSerialPort::Received r = port.receive(buffer, n);
    if (r == CSerialPort::Received::Closed) return;
    if (r == CSerialPort::Received::Lost) {
      std::string reason = std::strerror(port.lastError());
      logLine(logTimeStamp(clock_()) + "  ", "*** " + settings().portName + " lost: " + reason + " ***");
      return;
    }
    deliver(port, buffer.data(), n);
  }
}

// With n = 5, block[5] becomes 0 and 6 bytes are sent; the log still takes its text from the 5
// received.
void CSerialApp::deliver(CSerialPort& port, std::uint8_t* block, std::size_t n) {
  std::size_t length = terminateBlock(std::span(block, CSerialPort::kBlockSize), n);
  // Read anew for each block, so a changed receiver takes effect with the next one.
  plat::ReceiverHandle h = receiver();
  // No lock is held across the send: the receiver may call back into the library.
  if (h != plat::kNoReceiver && channel_->isAlive(h) && port.beginDelivery(h)) {
    plat::Message m{kWmCopyData, 0, kSerialBytesTag, std::vector<std::uint8_t>(block, block + length)};
    channel_->send(h, std::move(m));
    port.endDelivery();
  }
  // Logged whether delivered, dropped or cancelled; a short block's text ends at its first 0 byte.
  std::string_view data(reinterpret_cast<const char*>(block), n);
  if (n < CSerialPort::kBlockSize) data = data.substr(0, data.find('\0'));
  logLine("..." + logTimeStamp(clock_()) + "  ", data);
}

// Called from both the callers' and the receive thread; the line goes out in one write so that
// entries do not mix.
void CSerialApp::logLine(const std::string& prefix, std::string_view data) {
  if (!log_.isOpen()) return;
  std::string line = prefix;
  line.append(data);
  line += "\r\n";
  log_.write(line);
}
