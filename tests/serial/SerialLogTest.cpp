/*
 * Checks the serial log's time stamp, its header and how it behaves once a write fails. Each test
 * gives the log a file in its own scratch folder and then reads the whole file back. Two of them
 * provoke write errors, one with a device that refuses data and one with a file size limit, and
 * expect the log to close itself.
 */
#include "serial/SerialLog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "tests/serial/SerialTestSupport.h"

// Hundredths are the milliseconds divided by ten and cut, not rounded: 70 gives "07", 999 gives
// "99" and 9 gives "00".
TEST(SerialLog, TimeStampPadsOnlyDayMonthAndHundredths) {
  struct Case {
    LocalTime t;
    const char* text;
  } cases[] = {
      {{5, 3, 2026, 7, 4, 9, 70}, "05-03-2026 7:4:9:07"},
      {{31, 12, 2026, 23, 59, 59, 999}, "31-12-2026 23:59:59:99"},
      {{1, 1, 2000, 0, 0, 0, 9}, "01-01-2000 0:0:0:00"},
      {{14, 10, 1999, 12, 30, 5, 500}, "14-10-1999 12:30:5:50"},
  };
  for (const Case& c : cases) EXPECT_EQ(logTimeStamp(c.t), c.text);
}

TEST(SerialLog, CreateTruncatesAndWritesTheHeader) {
  ScratchDir dir;
  writeFile(dir / "WYSER.LOG", "old traffic\r\n");
  SerialLog log;
  ASSERT_TRUE(log.create((dir / "WYSER.LOG").string(), {5, 3, 2026, 7, 4, 9, 70}));
  log.write("line\r\n");
  EXPECT_EQ(readFile(dir / "WYSER.LOG"), "*** Log file: WYSER.LOG  created  at 05-03-2026 7:4:9:07 ***\r\nline\r\n");
}

TEST(SerialLog, AFailedWriteClosesTheLog) {
  SerialLog log;
  // The header fits the stream's buffer, so only its flush can fail: /dev/full refuses every write.
  EXPECT_FALSE(log.create("/dev/full", {}));
  EXPECT_FALSE(log.isOpen());

  ScratchDir dir;
  EXPECT_FALSE(log.create((dir / "missing" / "WYSER.LOG").string(), {}));
  ASSERT_TRUE(log.create((dir / "WYSER.LOG").string(), {}));
  EXPECT_TRUE(log.isOpen());
  log.close();
  log.write("after close\r\n");
  EXPECT_EQ(readFile(dir / "WYSER.LOG").find("after close"), std::string::npos);
}

TEST(SerialLog, AWriteThatDoesNotFitClosesTheLogForGood) {
  ScratchDir dir;
  SerialLog log;
  ASSERT_TRUE(log.create((dir / "WYSER.LOG").string(), {}));
  log.write("fits\r\n");
  // Files of this process may grow no further than 1000 bytes while the next line is written.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // By default SIGXFSZ ends the process; ignored, the write past the limit simply fails.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit drops, so it can be raised again without privileges.
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  log.write(std::string(2000, 'x') + "\r\n");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(log.isOpen());
  // The old limit is back, so an open log would take this line; its absence shows that the log
  // stayed closed.
  log.write("later\r\n");
  std::string text = readFile(dir / "WYSER.LOG");
  EXPECT_NE(text.find("fits"), std::string::npos);
  EXPECT_EQ(text.find("later"), std::string::npos);
}
