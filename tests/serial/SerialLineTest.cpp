/*
 * Drives a serial line over a pseudo-terminal and checks port naming, transfers, settings,
 * time-outs, hang-up and wake-up. The fixture maps COM3 to the terminal's slave path and opens it,
 * so its tests start with an open line and play the far end through the master. Port paths are
 * static state shared between tests, which is why the port tests clear them before and after use.
 * Input needs a moment to cross the terminal, so tests wait for readability before they count or
 * purge it.
 */
#include "platform/SerialLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "tests/serial/PtyPair.h"

using plat::FlowControl;
using plat::LineState;
using plat::Parity;
using plat::SerialLine;
using plat::StopBits;
using plat::WaitResult;

namespace {

class SerialLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path must be registered before the open, which looks COM3 up by name.
    SerialLine::setPortPath(3, pty.path());
    ASSERT_EQ(line.open("COM3"), 0);
  }
  void TearDown() override { SerialLine::clearPortPaths(); }

  PtyPair pty;
  // Declared after the terminal, so it is destroyed first, while the far end still exists.
  SerialLine line;
};

// Makes one read and cuts the buffer to the count returned. The error is dropped, so callers that
// care about it call read themselves.
std::string readText(SerialLine& line, std::size_t max = 256) {
  std::vector<std::uint8_t> buf(max);
  plat::LineIoResult r = line.read(buf);
  return std::string(buf.begin(), buf.begin() + std::ptrdiff_t(r.count));
}

}  // namespace

TEST(SerialLinePorts, NamesMapToDevicePaths) {
  SerialLine::clearPortPaths();
  struct Case {
    const char* name;
    std::optional<std::string> path;
  } cases[] = {
      {"COM1", "/dev/ttyS0"}, {"COM4", "/dev/ttyS3"},  {"com2", "/dev/ttyS1"}, {"\\\\.\\COM3", "/dev/ttyS2"},
      {"COM12", "/dev/ttyS11"}, {"COM0", std::nullopt}, {"COM", std::nullopt},  {"COMx", std::nullopt},
      {"COM-1", std::nullopt},  {"LPT1", std::nullopt},  {"COM1 ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SerialLine::portPath(c.name), c.path) << c.name;
}

TEST(SerialLinePorts, ConfiguredPathsWinOverEnvironmentAndDefault) {
  SerialLine::clearPortPaths();
  ::setenv("WKAV_COM7", "/dev/ttyUSB0", 1);
  EXPECT_EQ(SerialLine::portPath("COM7"), "/dev/ttyUSB0");
  SerialLine::setPortPath(7, "/tmp/seven");
  // COM0 has no default device, yet a configured path makes it resolve.
  SerialLine::setPortPath(0, "/tmp/zero");
  EXPECT_EQ(SerialLine::portPath("COM7"), "/tmp/seven");
  EXPECT_EQ(SerialLine::portPath("COM0"), "/tmp/zero");
  // An empty path removes the entry, so the environment variable shows through again.
  SerialLine::setPortPath(7, "");
  EXPECT_EQ(SerialLine::portPath("COM7"), "/dev/ttyUSB0");
  ::unsetenv("WKAV_COM7");
  EXPECT_EQ(SerialLine::portPath("COM7"), "/dev/ttyS6");
  SerialLine::clearPortPaths();
}

TEST(SerialLinePorts, OpenFailuresGiveTheError) {
  SerialLine::clearPortPaths();
  SerialLine line;
  EXPECT_EQ(line.open("COM0"), ENOENT);
  SerialLine::setPortPath(9, "/nonexistent/tty");
  EXPECT_EQ(line.open("COM9"), ENOENT);
  // The null device exists and can be opened, but it is no terminal, hence a different error from
  // a missing path.
  SerialLine::setPortPath(9, "/dev/null");
  EXPECT_EQ(line.open("COM9"), ENOTTY);
  EXPECT_FALSE(line.isOpen());
  SerialLine::clearPortPaths();
}

TEST_F(SerialLineTest, BytesTravelBothWays) {
  pty.send("G01 X1\r");
  ASSERT_EQ(line.waitReadable(30000), WaitResult::Readable);
  std::size_t n = 0;
  // Counting takes nothing out of the queue: the read below still gets all 7 bytes.
  EXPECT_EQ(line.queued(n), 0);
  EXPECT_EQ(n, 7u);
  EXPECT_EQ(readText(line), "G01 X1\r");

  std::string reply = "OK\r\n";
  plat::LineIoResult w = line.write(std::span(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()));
  EXPECT_EQ(w.count, reply.size());
  EXPECT_EQ(w.error, 0);
  EXPECT_EQ(pty.receive(reply.size()), reply);
}

TEST_F(SerialLineTest, PortIsExclusive) {
  SerialLine second;
  EXPECT_EQ(second.open("COM3"), EBUSY);
  line.close();
  EXPECT_EQ(second.open("COM3"), 0);
}

TEST_F(SerialLineTest, ReadOfAnEmptyQueueReturnsAtOnceOrAfterItsTimeout) {
  std::uint8_t buf[16];
  plat::LineIoResult r = line.read(buf);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(r.error, 0);
  // Running out of time is no error: the read reports 0 bytes and error 0, just as it does without
  // a wait.
  line.setTimeouts({.readMs = 20, .writeMs = -1});
  r = line.read(buf);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(r.error, 0);
  pty.send("abc");
  line.setTimeouts({.readMs = 30000, .writeMs = -1});
  // The read returns with the 3 bytes that came; it does not wait to fill the 256-byte buffer.
  EXPECT_EQ(readText(line), "abc");
}

// A pseudo-terminal keeps speed, stop bits and the input flags; it forces 8 data bits and no parity, so
// those two are checked where the port builds its settings, not here.
TEST_F(SerialLineTest, SettingsReachTheDevice) {
  LineState s;
  ASSERT_EQ(line.setBaudRate(19200), 0);
  ASSERT_EQ(line.setLineControl(8, Parity::Even, StopBits::Two), 0);
  ASSERT_EQ(line.lineState(s), 0);
  EXPECT_EQ(s.baud, 19200);
  EXPECT_EQ(s.stopBits, StopBits::Two);
  EXPECT_TRUE(s.parityCheck);

  // A rate or size the line cannot take fails and leaves the line as it was.
  EXPECT_EQ(line.setBaudRate(12345), EINVAL);
  EXPECT_EQ(line.setLineControl(9, Parity::None, StopBits::One), EINVAL);
  ASSERT_EQ(line.lineState(s), 0);
  EXPECT_EQ(s.baud, 19200);
  EXPECT_EQ(s.stopBits, StopBits::Two);

  ASSERT_EQ(line.setBaudRate(115200), 0);
  ASSERT_EQ(line.setLineControl(8, Parity::None, StopBits::One), 0);
  ASSERT_EQ(line.lineState(s), 0);
  EXPECT_EQ(s.baud, 115200);
  EXPECT_EQ(s.stopBits, StopBits::One);
}

TEST_F(SerialLineTest, FlowControlFlags) {
  struct Case {
    FlowControl flow;
    int result;
    bool xonXoff, rtsCts;
  } cases[] = {
      {FlowControl::XonXoff, 0, true, false},
      {FlowControl::RtsCts, 0, false, true},
      {FlowControl::None, 0, false, false},
      {FlowControl::DtrDsr, ENOTSUP, false, false},  // keeps the previous (none)
  };
  // The cases share one line and their order matters: the unsupported mode comes after None, so
  // keeping the previous mode means both flags stay off.
  for (const Case& c : cases) {
    EXPECT_EQ(line.setFlowControl(c.flow, 17, 19), c.result);
    LineState s;
    ASSERT_EQ(line.lineState(s), 0);
    EXPECT_EQ(s.xonXoffIn, c.xonXoff) << int(c.flow);
    EXPECT_EQ(s.xonXoffOut, c.xonXoff) << int(c.flow);
    EXPECT_EQ(s.rtsCts, c.rtsCts) << int(c.flow);
    EXPECT_EQ(s.xonChar, 17);
    EXPECT_EQ(s.xoffChar, 19);
  }
}

TEST_F(SerialLineTest, PurgeDropsQueuedInput) {
  pty.send("stale");
  // Without this wait the purge could run before the bytes arrive, and they would be queued after
  // it.
  ASSERT_EQ(line.waitReadable(30000), WaitResult::Readable);
  EXPECT_EQ(line.purge(), 0);
  // Starts at 1 so that the 0 checked below must have come from the call.
  std::size_t n = 1;
  EXPECT_EQ(line.queued(n), 0);
  EXPECT_EQ(n, 0u);
}

TEST_F(SerialLineTest, WriteStopsAtItsTimeoutWhenThePeerDoesNotRead) {
  line.setTimeouts({.readMs = 0, .writeMs = 50});
  std::vector<std::uint8_t> big(1 << 20, 'x');
  plat::LineIoResult w = line.write(big);
  EXPECT_EQ(w.error, 0);
  // The terminal buffers part of the megabyte before it fills, so the count lies strictly between
  // 0 and 1048576, and the time-out itself reports no error.
  EXPECT_GT(w.count, 0u);
  EXPECT_LT(w.count, big.size());
}

TEST_F(SerialLineTest, WaitEndsOnTimeoutAndOnHangUp) {
  EXPECT_EQ(line.waitReadable(10), WaitResult::TimedOut);
  // The line keeps its own descriptor open, so the wait ends because the far end is gone.
  pty.closeAll();
  EXPECT_EQ(line.waitReadable(30000), WaitResult::HangUp);
  std::uint8_t buf[8];
  EXPECT_NE(line.read(buf).error, 0);
}

TEST_F(SerialLineTest, WakeIsStickyUntilCleared) {
  line.wake();
  EXPECT_EQ(line.waitReadable(2000), WaitResult::Woken);
  EXPECT_EQ(line.waitReadable(2000), WaitResult::Woken);
  line.clearWake();
  // A zero time-out only polls, which shows that the wake is gone without any delay.
  EXPECT_EQ(line.waitReadable(0), WaitResult::TimedOut);
}

TEST(SerialLineThreads, WakeEndsABlockingWaitFromAnotherThread) {
  PtyPair pty;
  SerialLine line;
  ASSERT_EQ(line.open(pty.path()), 0);
  std::atomic<bool> waiting{false};
  WaitResult result = WaitResult::Readable;
  std::thread waiter([&] {
    // Set just before the wait, so the wake may come first. That is harmless because a wake stays
    // pending until cleared; otherwise the unlimited wait would never end and the join would hang.
    waiting = true;
    result = line.waitReadable(-1);
  });
  while (!waiting) std::this_thread::yield();
  line.wake();
  waiter.join();
  EXPECT_EQ(result, WaitResult::Woken);
}
