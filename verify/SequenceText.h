#pragma once
// Writes the sequence numbers of record lines, which go up by one from line to line: the text of the last number
// is kept and counted up in place (the last digit, and a carry now and then) instead of being converted again.

#include <charconv>
#include <cstring>

class SequenceText {
 public:
  // Writes the number at out (room for 24 characters), returns the end of what it wrote.
  char* Write(char* out, long value) {
    if (known_ && value > 0 && value - 1 == value_) {
      CountUp();
    } else {
      length_ = static_cast<int>(std::to_chars(text_, text_ + sizeof text_, value).ptr - text_);
    }
    value_ = value, known_ = true;
    std::memcpy(out, text_, sizeof text_);
    return out + length_;
  }

 private:
  // Adds one to the positive number's digits.
  void CountUp() {
    int k = length_ - 1;
    while (k >= 0 && text_[k] == '9') text_[k--] = '0';
    if (k >= 0) {
      ++text_[k];
    } else {
      // 9..9 became 0..0: a one in front.
      std::memmove(text_ + 1, text_, static_cast<std::size_t>(length_));
      text_[0] = '1';
      ++length_;
    }
  }

  char text_[24] = {};
  long value_ = 0;
  int length_ = 0;
  bool known_ = false;
};
