#include "serial/CSerialApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "tests/serial/PtyPair.h"
#include "tests/serial/SerialTestSupport.h"

using plat::SerialLine;

namespace {

constexpr const char* kHeader = "*** Log file: WYSER.LOG  created  at 05-03-2026 7:4:9:07 ***\r\n";

// The library over a pseudo-terminal standing in for COM2, with a recording receiver on the test's thread and a
// clock the test sets.
class SerialAppThreads : public ::testing::Test {
 protected:
  void TearDown() override {
    app.reset();
    SerialLine::clearPortPaths();
  }

  void load(const std::string& lineSetting = "", bool log = false) {
    writeFile(dir / "WYSER.INI", "[LineSetting]\r\nPort=2\r\n" + lineSetting + "[General]\r\nProtocol=" +
                                     (log ? "YES" : "NO") + "\r\n");
    SerialLine::setPortPath(2, pty.path());
    // The settings in the current directory, where a user's file lives (the program folder's is only read).
    CSerialApp::Options o{{"", dir.str(), ""}, [this] { return time(); }, &channel};
    app = std::make_unique<CSerialApp>(std::move(o));
  }

  LocalTime time() {
    std::lock_guard lock(timeMutex);
    return now;
  }
  void setTime(LocalTime t) {
    std::lock_guard lock(timeMutex);
    now = t;
  }

  std::string logText() { return readFile(dir / "WYSER.LOG"); }
  bool logHas(const std::string& text) {
    return rx.pumpUntil([&] { return logText().find(text) != std::string::npos; });
  }

  termios masterTermios() {
    termios t{};
    ::tcgetattr(pty.master(), &t);
    return t;
  }

  int write(const std::string& text) { return app->WriteSerialPort(text.data(), std::uint32_t(text.size())); }

  ScratchDir dir;
  PtyPair pty;
  plat::MessageChannel channel;
  RecordingReceiver rx{channel};
  std::mutex timeMutex;
  LocalTime now{5, 3, 2026, 7, 4, 9, 70};
  std::unique_ptr<CSerialApp> app;
};

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST_F(SerialAppThreads, EachBlockArrivesWithItsTerminator) {
  load();
  ASSERT_EQ(app->InitSerialPort(rx.handle()), 1);
  EXPECT_EQ(app->receiver(), rx.handle());

  pty.send("abcdef");
  ASSERT_TRUE(rx.pumpUntil([&] { return rx.messages.size() == 1; }));
  // A shorter block after a longer one: no byte of the earlier block may show behind the terminator.
  pty.send("xy");
  ASSERT_TRUE(rx.pumpUntil([&] { return rx.messages.size() == 2; }));

  for (const plat::Message& m : rx.messages) {
    EXPECT_EQ(m.id, kWmCopyData);
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_EQ(m.lParam, kSerialBytesTag);
  }
  ASSERT_NE(rx.messages[0].bytes(), nullptr);
  EXPECT_EQ(*rx.messages[0].bytes(), bytes(std::string("abcdef\0", 7)));
  EXPECT_EQ(*rx.messages[1].bytes(), bytes(std::string("xy\0", 3)));
}

TEST_F(SerialAppThreads, ThreeBytesAreDeliveredWithLengthFour) {
  load();
  ASSERT_EQ(app->InitSerialPort(rx.handle()), 1);
  pty.send("G28");
  ASSERT_TRUE(rx.pumpUntil([&] { return !rx.messages.empty(); }));
  ASSERT_NE(rx.messages[0].bytes(), nullptr);
  EXPECT_EQ(rx.messages[0].bytes()->size(), 4u);
  EXPECT_EQ(rx.messages[0].bytes()->back(), 0);
}

TEST_F(SerialAppThreads, WithoutAReceiverBlocksAreDroppedButLogged) {
  load("", true);
  plat::ReceiverHandle gone;
  {
    RecordingReceiver closed(channel);
    gone = closed.handle();
  }
  // A handle that is no receiver, or none, leaves the port open without a receiver.
  for (plat::ReceiverHandle h : {plat::kNoReceiver, gone}) {
    EXPECT_EQ(app->InitSerialPort(h), 1);
    EXPECT_EQ(app->receiver(), plat::kNoReceiver);
  }
  pty.send("M30\r");
  EXPECT_TRUE(logHas("...05-03-2026 7:4:9:07  M30\r\r\n"));
  channel.pump(rx.handle());
  EXPECT_TRUE(rx.messages.empty());
}

TEST_F(SerialAppThreads, LogLinesOfBothDirections) {
  load("", true);
  ASSERT_TRUE(app->logOpen());
  ASSERT_EQ(app->InitSerialPort(rx.handle()), 1);

  setTime({14, 10, 2026, 12, 30, 5, 500});
  EXPECT_EQ(write("G01 X1\r\n"), 1);
  EXPECT_EQ(pty.receive(8), "G01 X1\r\n");

  setTime({14, 10, 2026, 12, 30, 5, 519});
  pty.send(std::string("OK\0junk", 7));
  ASSERT_TRUE(rx.pumpUntil([&] { return !rx.messages.empty(); }));
  // The receiver got all 7 bytes and the terminator; the log stops at the first 0 byte.
  EXPECT_EQ(rx.messages[0].bytes()->size(), 8u);
  EXPECT_TRUE(logHas("OK\r\n"));
  EXPECT_EQ(logText(), std::string(kHeader) + "14-10-2026 12:30:5:50  G01 X1\r\n\r\n" +
                           "...14-10-2026 12:30:5:51  OK\r\n");
}

TEST_F(SerialAppThreads, WriteNeedsAPortAndAllBytesWritten) {
  load("FlowControl=None\r\n", true);
  EXPECT_EQ(write("lost"), 0);
  ASSERT_EQ(app->InitSerialPort(rx.handle()), 1);
  EXPECT_EQ(write("kept"), 1);
  EXPECT_EQ(pty.receive(4), "kept");

  // Nobody reads the far end: the write stops at its time-out, reports 0 and is not logged.
  std::string big(1 << 20, 'w');
  EXPECT_EQ(write(big), 0);
  app->ExitSerialPort();
  EXPECT_EQ(write("after exit"), 0);
  EXPECT_EQ(logText(), std::string(kHeader) + "05-03-2026 7:4:9:07  kept\r\n");
}

TEST_F(SerialAppThreads, SettingsGiveTheLineFlags) {
  struct Case {
    const char* settings;
    speed_t speed;
    bool twoStopBits, xonXoff, rtsCts;
  } cases[] = {
      {"BaudRate=4800\r\nStopBits=2\r\nFlowControl=Software\r\n", B4800, true, true, false},
      {"BaudRate=115200\r\nStopBits=1.5\r\nFlowControl=None\r\n", B115200, false, false, false},
      {"FlowControl=Hardware\r\n", B9600, false, false, true},
      // A rate the line cannot take does not fail the open: the line keeps the base rate.
      {"BaudRate=12345\r\n", B19200, false, true, false},
  };
  for (const Case& c : cases) {
    load(c.settings);
    ASSERT_EQ(app->InitSerialPort(rx.handle()), 1) << c.settings;
    termios t = masterTermios();
    EXPECT_EQ(::cfgetospeed(&t), c.speed) << c.settings;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopBits) << c.settings;
    EXPECT_EQ((t.c_iflag & IXON) != 0, c.xonXoff) << c.settings;
    EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.xonXoff) << c.settings;
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtsCts) << c.settings;
    EXPECT_EQ(t.c_cc[VSTART], 17);
    EXPECT_EQ(t.c_cc[VSTOP], 19);
    app.reset();
  }
}

TEST_F(SerialAppThreads, InitOnAnOpenPortAppliesTheSettingsAgain) {
  load("BaudRate=4800\r\nFlowControl=Hardware\r\n");
  ASSERT_EQ(app->InitSerialPort(rx.handle()), 1);
  termios t = masterTermios();
  ::cfsetspeed(&t, B38400);
  t.c_cflag &= ~CRTSCTS;
  ::tcsetattr(pty.master(), TCSANOW, &t);

  EXPECT_EQ(app->InitSerialPort(rx.handle()), 1);
  EXPECT_EQ(app->portOpenings(), 1u);
  t = masterTermios();
  EXPECT_EQ(::cfgetospeed(&t), B4800);
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
}

TEST_F(SerialAppThreads, SwitchingPorts) {
  load();
  ASSERT_EQ(app->InitSerialPort(rx.handle()), 1);

  // The port already open: nothing changes.
  EXPECT_EQ(app->SerialPortSetting(2, rx.handle()), 1);
  EXPECT_EQ(app->portOpenings(), 1u);

  // A port that cannot be opened: none stays open and the previous name is kept.
  SerialLine::setPortPath(3, (dir / "no-such-tty").string());
  EXPECT_EQ(app->SerialPortSetting(3, rx.handle()), 0);
  EXPECT_FALSE(app->hasPort());
  EXPECT_EQ(app->settings().portName, "COM2");
  EXPECT_EQ(app->receiver(), plat::kNoReceiver);

  // COM12 opens as such; the file keeps only the digit after "COM".
  PtyPair other;
  SerialLine::setPortPath(12, other.path());
  EXPECT_EQ(app->SerialPortSetting(12, rx.handle()), 1);
  EXPECT_EQ(app->settings().portName, "COM12");
  EXPECT_EQ(app->receiver(), rx.handle());
  EXPECT_EQ(app->GetDefaultSerialPortNumber(), 1);
  EXPECT_NE(readFile(dir / "WYSER.INI").find("Port=1"), std::string::npos);
  other.send("on twelve");
  ASSERT_TRUE(rx.pumpUntil([&] { return !rx.messages.empty(); }));
  EXPECT_EQ(*rx.messages[0].bytes(), bytes(std::string("on twelve\0", 10)));

  // Back to the closed COM2 by number: it was not open, so it is opened.
  EXPECT_EQ(app->SerialPortSetting(2, rx.handle()), 1);
  EXPECT_EQ(app->settings().portName, "COM2");
}

TEST_F(SerialAppThreads, AHangUpDiscardsThePortAndInitOpensItAgain) {
  load("", true);
  ASSERT_EQ(app->InitSerialPort(rx.handle()), 1);
  pty.closeAll();
  EXPECT_TRUE(rx.pumpUntil([&] { return !app->hasPort(); }));
  EXPECT_TRUE(logHas("COM2 lost"));
  EXPECT_EQ(write("nothing"), 0);

  PtyPair again;
  SerialLine::setPortPath(2, again.path());
  ASSERT_EQ(app->InitSerialPort(rx.handle()), 1);
  EXPECT_EQ(app->portOpenings(), 2u);
  again.send("back");
  ASSERT_TRUE(rx.pumpUntil([&] { return !rx.messages.empty(); }));
  EXPECT_EQ(*rx.messages[0].bytes(), bytes(std::string("back\0", 5)));
}

TEST_F(SerialAppThreads, ExitOnTheReceiversThreadDuringADeliveryEndsIt) {
  load("", true);
  ASSERT_EQ(app->InitSerialPort(rx.handle()), 1);
  pty.send("stuck");
  // The receive thread is now blocked sending to this thread, which does not pump.
  while (rx.wakes == 0) std::this_thread::yield();
  app->ExitSerialPort();
  EXPECT_FALSE(app->hasPort());
  EXPECT_EQ(app->receiver(), plat::kNoReceiver);
  // The cancelled block never reaches the receiver, and it was logged.
  EXPECT_EQ(channel.pump(rx.handle()), 0u);
  EXPECT_TRUE(rx.messages.empty());
  EXPECT_NE(logText().find("  stuck\r\n"), std::string::npos);
}

TEST_F(SerialAppThreads, AMegabyteReachesASlowReceiverIntact) {
  load("FlowControl=None\r\n");
  ASSERT_EQ(app->InitSerialPort(rx.handle()), 1);
  std::vector<std::uint8_t> input(1 << 20);
  std::mt19937 random(12345);
  for (std::uint8_t& b : input) b = std::uint8_t(random());

  std::size_t received = 0;
  rx.onMessage = [&](plat::Message& m) {
    received += m.bytes()->size() - 1;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  };
  std::thread sender([&] { pty.send(input); });
  bool complete = rx.pumpUntil([&] { return received >= input.size(); }, std::chrono::seconds(120));
  sender.join();
  ASSERT_TRUE(complete) << received;
  std::vector<std::uint8_t> joined;
  ASSERT_TRUE(rx.joined(joined));
  ASSERT_EQ(joined.size(), input.size());
  auto diff = std::mismatch(joined.begin(), joined.end(), input.begin());
  EXPECT_TRUE(diff.first == joined.end()) << "first difference at byte " << (diff.first - joined.begin());
}

TEST_F(SerialAppThreads, ExitFromInsideADeliveryReturns) {
  load();
  ASSERT_EQ(app->InitSerialPort(rx.handle()), 1);
  rx.onMessage = [&](plat::Message&) { app->ExitSerialPort(); };
  pty.send("quit");
  ASSERT_TRUE(rx.pumpUntil([&] { return !rx.messages.empty(); }));
  EXPECT_FALSE(app->hasPort());
  EXPECT_EQ(app->receiver(), plat::kNoReceiver);
}

TEST_F(SerialAppThreads, ExportsFromSeveralThreadsAtOnce) {
  load("FlowControl=None\r\n", true);
  std::atomic<bool> stop{false};
  // The far end reads everything written and keeps sending.
  std::thread farEnd([&] {
    while (!stop) {
      pty.receive(1 << 16, 5);
      pty.send("ping\r");
    }
  });
  std::thread opener([&] {
    for (int i = 0; i < 30; ++i) {
      app->InitSerialPort(rx.handle());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (i % 3 == 0) app->ExitSerialPort();
      if (i % 5 == 0) app->SerialPortSetting(2, rx.handle());
    }
  });
  std::thread writer([&] {
    for (int i = 0; i < 200; ++i) {
      app->WriteSerialPort("G0\r", 3);
      app->GetDefaultSerialPortNumber();
    }
  });
  std::atomic<bool> done{false};
  std::thread joiner([&] {
    opener.join();
    writer.join();
    done = true;
  });
  // This thread is the receiver: it keeps taking deliveries while the others call the exports.
  EXPECT_TRUE(rx.pumpUntil([&] { return done.load(); }, std::chrono::seconds(60)));
  joiner.join();
  stop = true;
  farEnd.join();
  app->ExitSerialPort();
  // Whatever arrived came whole and terminated.
  std::vector<std::uint8_t> all;
  EXPECT_TRUE(rx.joined(all));
}
