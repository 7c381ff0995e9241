// The traffic log "WYSER.LOG": time stamps, the header and one line per block, each written and flushed at once.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

// A local wall-clock time as the log prints it.
struct LocalTime {
  int day = 1;
  int month = 1;  // 1 to 12
  int year = 1970;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

using LocalTimeSource = std::function<LocalTime()>;

LocalTime systemLocalTime();

// "DD-MM-YYYY H:M:S:hh" (hundredths of a second); only the day, month and hundredths have two digits.
std::string logTimeStamp(const LocalTime& t);

class SerialLog {
 public:
  SerialLog() = default;
  ~SerialLog();
  SerialLog(const SerialLog&) = delete;
  SerialLog& operator=(const SerialLog&) = delete;

  // Creates the file empty (truncating one that exists) and writes the header line. False when it cannot.
  bool create(const std::string& path, const LocalTime& now);
  bool isOpen() const;
  // Writes one complete line; a failed write or flush closes the log for good.
  void write(std::string_view line);
  void close();

 private:
  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
};
