#pragma once
// Writes a number as "%g" writes it (six significant digits, trailing zeros
// dropped, the exponent form outside 1e-4 .. 1e6), without the C library's
// general formatting: the solid player writes millions of coordinates a run.
// Numbers in the fixed range are rounded as printf rounds the double's own
// value (by one multiplication where that is sure to round alike, else by
// exact integer arithmetic); the others go to std::to_chars.

#include <cstdint>
#include <cstring>

// Both write at out (room for 32 characters), returns the end of what it wrote.
char* WriteGeneralNumber(char* out, double value);

// Writes as WriteGeneralNumber does, keeping the text of the last number: a
// coordinate that stays the same from record to record (the depth of a level
// cut) is copied instead of written again.
class GeneralNumberWriter {
 public:
  char* Write(char* out, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (!known_ || bits != bits_) {
      length_ = static_cast<int>(WriteGeneralNumber(text_, value) - text_);
      bits_ = bits, known_ = true;
    }
    std::memcpy(out, text_, sizeof text_);
    return out + length_;
  }

 private:
  char text_[32] = {};
  std::uint64_t bits_ = 0;
  int length_ = 0;
  bool known_ = false;
};
