/*
 * Formats time stamps and keeps the log file, with one mutex guarding the file handle across
 * threads. Nothing is written until create() succeeds, and after a failed write further lines are
 * dropped silently until create() is called again.
 */
#include "serial/SerialLog.h"

#include <chrono>
#include <ctime>

#include "serial/SerialSettings.h"

LocalTime systemLocalTime() {
  auto now = std::chrono::system_clock::now();
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  ::localtime_r(&secs, &tm);
  // Taken from the same instant as the seconds, so the two cannot disagree.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms)};
}

std::string logTimeStamp(const LocalTime& t) {
  char buf[96];
  // Hour 9, minute 7, second 3 and millisecond 456 print as 9:7:3:45; the hundredths are cut, not
  // rounded.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d %d:%d:%d:%02d", t.day, t.month, t.year, t.hour, t.minute, t.second,
                t.millisecond / 10);
  return buf;
}

SerialLog::~SerialLog() { close(); }

bool SerialLog::create(const std::string& path, const LocalTime& now) {
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  std::string header =
      std::string("*** Log file: ") + kLogFileName + "  created  at " + logTimeStamp(now) + " ***\r\n";
  // A file that cannot take its header is closed again, so isOpen() stays false.
  if (std::fwrite(header.data(), 1, header.size(), file_) != header.size() || std::fflush(file_) != 0) {
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

bool SerialLog::isOpen() const {
  std::lock_guard lock(mutex_);
  return file_ != nullptr;
}

void SerialLog::write(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (!file_) return;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

void SerialLog::close() {
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = nullptr;
}
