/*
 * Drives a Linux tty through termios and poll. A port name is turned into a device path, open()
 * locks and configures that device, and the settings and transfer calls then work on the
 * descriptor kept in fd_, failing while there is none. That descriptor is non-blocking, so waiting
 * is done by poll against a deadline, and waitReadable also watches an eventfd through which
 * wake() ends it.
 */
#include "platform/SerialLine.h"

#include "platform/Device.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <map>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace plat {

namespace {

std::mutex& pathMutex() {
  static std::mutex m;
  return m;
}

// Callers hold pathMutex() for as long as they use the map or an iterator into it.
std::map<int, std::string>& configuredPaths() {
  static std::map<int, std::string> paths;
  return paths;
}

// The port number of "COMn" or "\\.\COMn" (any letter case, as the device namespace reads names), or none.
std::optional<int> portNumber(std::string_view name) {
  std::string key = DeviceNamespace::canonicalName(name);
  // A bare "COM" is too short. The digits must use up the rest of the name: "COM12" gives 12,
  // while "COM1x" stops early and "COM-1" parses as negative, so both give none.
  if (key.size() < 4 || !key.starts_with("com")) return std::nullopt;
  int n = 0;
  const char* first = key.data() + 3;
  const char* last = key.data() + key.size();
  auto [end, ec] = std::from_chars(first, last, n);
  if (ec != std::errc() || end != last || n < 0) return std::nullopt;
  return n;
}

struct Rate {
  int baud;
  speed_t code;
};

// The codes are termios constants, so both directions search this table. A rate missing here
// cannot be set and reads back as 0.
constexpr Rate kRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

std::optional<speed_t> speedCode(int baud) {
  for (const Rate& r : kRates)
    if (r.baud == baud) return r.code;
  return std::nullopt;
}

int speedBaud(speed_t code) {
  for (const Rate& r : kRates)
    if (r.code == code) return r.baud;
  return 0;
}

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left until the deadline for poll(): -1 without a deadline, never below 0.
int remainingMs(std::optional<SteadyClock::time_point> deadline) {
  if (!deadline) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - SteadyClock::now()).count();
  return left < 0 ? 0 : int(left);
}

std::optional<SteadyClock::time_point> deadlineAfter(int ms) {
  if (ms < 0) return std::nullopt;
  return SteadyClock::now() + std::chrono::milliseconds(ms);
}

}  // namespace

std::optional<std::string> SerialLine::portPath(std::string_view name) {
  std::optional<int> n = portNumber(name);
  if (!n) return std::nullopt;
  {
    std::lock_guard lock(pathMutex());
    auto it = configuredPaths().find(*n);
    if (it != configuredPaths().end()) return it->second;
  }
  std::string var = "WKAV_COM" + std::to_string(*n);
  // An empty variable counts as unset. With nothing configured, "COM3" looks at WKAV_COM3 and then
  // falls to /dev/ttyS2.
  if (const char* env = std::getenv(var.c_str()); env && *env) return std::string(env);
  if (*n == 0) return std::nullopt;
  return "/dev/ttyS" + std::to_string(*n - 1);
}

void SerialLine::setPortPath(int n, std::string path) {
  std::lock_guard lock(pathMutex());
  if (path.empty())
    configuredPaths().erase(n);
  else
    configuredPaths()[n] = std::move(path);
}

void SerialLine::clearPortPaths() {
  std::lock_guard lock(pathMutex());
  configuredPaths().clear();
}

SerialLine::SerialLine() : wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SerialLine::~SerialLine() {
  close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

int SerialLine::open(std::string_view name) {
  close();
  if (wakeFd_ < 0) return EMFILE;
  std::optional<std::string> path = portPath(name);
  // There is no path in two cases: a port number without a device, which fails, and a name that is
  // no port, which is used as the path itself.
  if (!path) {
    if (portNumber(name)) return ENOENT;  // a port without a device
    path = std::string(name);
  }
  int fd = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  termios t{};
  if (!::isatty(fd)) {
    err = ENOTTY;
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Another user (this process included) has the port.
    err = errno == EWOULDBLOCK ? EBUSY : errno;
  } else if (::tcgetattr(fd, &t) != 0) {
    err = errno;
  } else {
    ::ioctl(fd, TIOCEXCL);
    ::cfmakeraw(&t);
    // CLOCAL ignores the modem status lines and CREAD turns the receiver on. With VMIN at 1 an
    // empty queue gives EAGAIN on this descriptor, which lets read() take a count of 0 as a
    // hang-up.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) err = errno;
  }
  // The cause is kept in err because closing the descriptor may change errno. fd_ and path_ are
  // set only after this point, so a failed open leaves the line closed.
  if (err != 0) {
    ::close(fd);
    return err;
  }
  fd_ = fd;
  path_ = *path;
  return 0;
}

void SerialLine::close() {
  // Exclusive mode sits on the tty rather than on the descriptor, so it is taken off before the
  // descriptor goes. Without a descriptor this is skipped, so closing twice does no harm.
  if (fd_ >= 0) {
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
  }
  fd_ = -1;
  path_.clear();
}

int SerialLine::setBaudRate(int baud) {
  if (fd_ < 0) return EBADF;
  std::optional<speed_t> code = speedCode(baud);
  if (!code) return EINVAL;
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return errno;
  ::cfsetispeed(&t, *code);
  ::cfsetospeed(&t, *code);
  return ::tcsetattr(fd_, TCSANOW, &t) == 0 ? 0 : errno;
}

int SerialLine::setLineControl(int dataBits, Parity parity, StopBits stopBits) {
  if (fd_ < 0) return EBADF;
  tcflag_t size = 0;
  switch (dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return EINVAL;
  }
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return errno;
  // The byte size is a field of several bits, so the old value is cleared before the new one goes
  // in. Seven data bits, even parity and two stop bits end up as CS7 | PARENB | CSTOPB.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
  t.c_cflag |= size;
  if (parity != Parity::None) t.c_cflag |= PARENB;
  if (parity == Parity::Odd) t.c_cflag |= PARODD;
  if (stopBits == StopBits::Two) t.c_cflag |= CSTOPB;
  // Parity errors are checked whenever the line carries parity; a byte in error reads as 0.
  t.c_iflag |= INPCK;
  t.c_iflag &= ~(IGNPAR | PARMRK | ISTRIP);
  return ::tcsetattr(fd_, TCSANOW, &t) == 0 ? 0 : errno;
}

int SerialLine::setFlowControl(FlowControl flow, std::uint8_t xonChar, std::uint8_t xoffChar) {
  if (fd_ < 0) return EBADF;
  if (flow == FlowControl::DtrDsr) return ENOTSUP;
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return errno;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  t.c_cflag &= ~CRTSCTS;
  if (flow == FlowControl::XonXoff) t.c_iflag |= IXON | IXOFF;
  if (flow == FlowControl::RtsCts) t.c_cflag |= CRTSCTS;
  t.c_cc[VSTART] = xonChar;
  t.c_cc[VSTOP] = xoffChar;
  return ::tcsetattr(fd_, TCSANOW, &t) == 0 ? 0 : errno;
}

int SerialLine::lineState(LineState& s) const {
  if (fd_ < 0) return EBADF;
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return errno;
  s.baud = speedBaud(::cfgetospeed(&t));
  switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
  }
  s.parity = !(t.c_cflag & PARENB) ? Parity::None : (t.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
  s.stopBits = (t.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;
  s.parityCheck = (t.c_iflag & INPCK) != 0;
  s.xonXoffOut = (t.c_iflag & IXON) != 0;
  s.xonXoffIn = (t.c_iflag & IXOFF) != 0;
  s.rtsCts = (t.c_cflag & CRTSCTS) != 0;
  s.xonChar = t.c_cc[VSTART];
  s.xoffChar = t.c_cc[VSTOP];
  return 0;
}

int SerialLine::purge() {
  if (fd_ < 0) return EBADF;
  return ::tcflush(fd_, TCIOFLUSH) == 0 ? 0 : errno;
}

int SerialLine::purgeInput() {
  if (fd_ < 0) return EBADF;
  return ::tcflush(fd_, TCIFLUSH) == 0 ? 0 : errno;
}

int SerialLine::drainOutput(int timeoutMs) {
  if (fd_ < 0) return EBADF;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int pending = 0;
    if (::ioctl(fd_, TIOCOUTQ, &pending) != 0) return errno;
    // The queue is looked at before the clock, so a time-out of 0 still makes one check and
    // succeeds when nothing is pending.
    if (pending <= 0) return 0;
    if (std::chrono::steady_clock::now() >= end) return ETIMEDOUT;
    ::usleep(2000);
  }
}

int SerialLine::queued(std::size_t& count) const {
  count = 0;
  if (fd_ < 0) return EBADF;
  int n = 0;
  if (::ioctl(fd_, FIONREAD, &n) != 0) return errno;
  count = n > 0 ? std::size_t(n) : 0;
  return 0;
}

LineIoResult SerialLine::read(std::span<std::uint8_t> buffer) {
  if (fd_ < 0) return {0, EBADF};
  // A read of zero bytes would return 0, which is taken for a hang-up below.
  if (buffer.empty()) return {};
  if (timeouts_.readMs != 0) {
    WaitResult w = waitReadable(timeouts_.readMs);
    if (w == WaitResult::Failed) return {0, EIO};
    // A time-out and a wake-up both come back as no bytes and no error. On a hang-up the read
    // still goes ahead and reports what it finds.
    if (w != WaitResult::Readable && w != WaitResult::HangUp) return {};
  }
  for (;;) {
    ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n > 0) return {std::size_t(n), 0};
    if (n == 0) return {0, EIO};  // end of file on a raw tty: the line hung up
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {};
    return {0, errno};
  }
}

LineIoResult SerialLine::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return {0, EBADF};
  // One deadline covers the whole call, however many pieces the driver takes. If it takes 60 of
  // 100 bytes and has no more room before the time runs out, the result is a count of 60 with
  // error 0.
  std::optional<SteadyClock::time_point> deadline = deadlineAfter(timeouts_.writeMs);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += std::size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return {done, errno};
    int left = remainingMs(deadline);
    if (left == 0) break;
    pollfd p{fd_, POLLOUT, 0};
    int r = ::poll(&p, 1, left);
    if (r < 0 && errno != EINTR) return {done, errno};
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return {done, EIO};
  }
  return {done, 0};
}

WaitResult SerialLine::waitReadable(int timeoutMs) {
  if (fd_ < 0) return WaitResult::Failed;
  std::optional<SteadyClock::time_point> deadline = deadlineAfter(timeoutMs);
  for (;;) {
    pollfd p[2] = {{wakeFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
    int r = ::poll(p, 2, remainingMs(deadline));
    if (r < 0) {
      if (errno == EINTR) continue;
      return WaitResult::Failed;
    }
    if (r == 0) return WaitResult::TimedOut;
    // The wake-up is tested before the line, so it wins even when bytes are queued.
    if (p[0].revents & POLLIN) return WaitResult::Woken;
    if (p[1].revents & POLLNVAL) return WaitResult::Failed;
    // Bytes that arrived before a hang-up are still handed out first.
    std::size_t n = 0;
    // A hung-up tty can also report POLLIN, so the queue is counted to tell real bytes from a
    // hang-up.
    if ((p[1].revents & POLLIN) && queued(n) == 0 && n > 0) return WaitResult::Readable;
    if (p[1].revents & POLLHUP) return WaitResult::HangUp;
    if (p[1].revents & POLLERR) return WaitResult::Failed;
    if (p[1].revents & POLLIN) return WaitResult::Readable;
  }
}

void SerialLine::wake() {
  std::uint64_t one = 1;
  // This adds 1 to the eventfd counter, which stays readable until it is read. The eventfd lives
  // as long as the object, so a wake-up outlasts close() and open().
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void SerialLine::clearWake() {
  std::uint64_t value = 0;
  // Reading resets the counter to 0, so one call undoes several wake-ups: after three of them it
  // reads 3. With none pending the non-blocking read returns at once.
  [[maybe_unused]] ssize_t n = ::read(wakeFd_, &value, sizeof value);
}

}  // namespace plat
