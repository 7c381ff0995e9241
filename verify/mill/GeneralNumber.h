#pragma once
// Writes a number as "%g" writes it (six significant digits, trailing zeros
// dropped, the exponent form outside 1e-4 .. 1e6), without the C library's
// general formatting: the solid player writes millions of coordinates a run.
// Numbers in the fixed range are rounded as printf rounds the double's own
// value (by one multiplication where that is sure to round alike, else by
// exact integer arithmetic); the others go to std::to_chars.

#include <bit>
#include <cstdint>
#include <cstring>

// Writes at out (room for 32 characters), returns the end of what it wrote.
char* WriteGeneralNumber(char* out, double value);

// The text of a number of the fixed form and of zero, which is all a record line usually holds, as two words of
// characters (the first character in the lowest byte of the first word; bytes past the length are left over):
// its length, or 0 for a number the text of which is longer or of the exponent form. Kept in registers, the text
// leaves in two stores and is never read back as a whole from pieces stored byte by byte (which waits for them).
int ShortGeneralNumber(double value, std::uint64_t text[2]);
// Stores the 16 characters of the two words at out.
inline void StoreGeneralText(char* out, std::uint64_t low, std::uint64_t high) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &low, sizeof low);
    std::memcpy(out + 8, &high, sizeof high);
  } else {
    for (int k = 0; k < 8; ++k) {
      out[k] = static_cast<char>(low >> (8 * k));
      out[8 + k] = static_cast<char>(high >> (8 * k));
    }
  }
}

// Writes as WriteGeneralNumber does, keeping the text of the last number: a
// coordinate that stays the same from record to record (the depth of a level
// cut) is copied instead of written again.
class GeneralNumberWriter {
 public:
  char* Write(char* out, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (!known_ || bits != bits_) {
      length_ = ShortGeneralNumber(value, words_);
      if (length_ == 0) length_ = static_cast<int>(WriteGeneralNumber(longText_, value) - longText_), words_[0] = 0;
      bits_ = bits, known_ = true;
    }
    if (words_[0] == 0) {
      std::memcpy(out, longText_, sizeof longText_);
    } else {
      StoreGeneralText(out, words_[0], words_[1]);
    }
    return out + length_;
  }

 private:
  std::uint64_t words_[2] = {};  // the short text; a first word 0 (no text begins with a NUL) for the long one
  char longText_[32] = {};
  std::uint64_t bits_ = 0;
  int length_ = 0;
  bool known_ = false;
};
