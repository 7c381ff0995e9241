#pragma once
// Writes the sequence numbers of record lines, which go up by one from line to line: the text of the last number
// is kept and counted up in place (the last digit, and a carry now and then) instead of being converted again.
// The text is kept as words of characters and changed a word at a time, so that copying it out finds whole words
// stored (a word read back from bytes stored one by one waits until they are written).

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

class SequenceText {
 public:
  // Writes the number at out (room for 24 characters), returns the end of what it wrote.
  char* Write(char* out, long value) {
    if (known_ && value > 0 && value - 1 == value_ && std::endian::native == std::endian::little) {
      // A number of up to eight digits (the usual one) is counted up in a register and stored from there: the
      // text is not read back right after a store into part of it (which waits for the store to be written).
      if (length_ < 8) {
        const std::uint64_t word = NextInFirstWord(words_[0], length_);
        words_[0] = word, value_ = value;
        std::memcpy(out, &word, sizeof word);
        return out + length_;
      }
      CountUp();
    } else {
      char text[sizeof words_] = {};
      length_ = static_cast<int>(std::to_chars(text, text + sizeof text, value).ptr - text);
      std::memcpy(words_, text, sizeof words_);
    }
    value_ = value, known_ = true;
    std::memcpy(out, words_, sizeof words_);
    return out + length_;
  }

 private:
  static constexpr std::uint64_t kNine = '9';
  static constexpr std::uint64_t kZeros = 0x3030303030303030u;  // '0' in every byte

  // The text of the next number after the one of `length` (1 to 7) digits in the word (first character in the
  // lowest byte); length_ grows when it was all nines.
  std::uint64_t NextInFirstWord(std::uint64_t word, int length) {
    const std::uint64_t field = ~std::uint64_t{0} >> (8 * (8 - length));  // the bytes of the digits
    // The nines at the end of the number are the bytes of its field that match '9' at its top.
    const std::uint64_t notNine = (word ^ 0x3939393939393939u) & field;
    const int nines = notNine == 0 ? length : std::countl_zero(notNine << (8 * (8 - length))) / 8;
    if (nines == length) {
      // 9..9: a one and as many zeros.
      ++length_;
      return '1' | (kZeros & field) << 8;
    }
    const std::uint64_t tail = field & ~(field >> (8 * nines));  // the bytes of the nines
    return ((word & ~tail) | (kZeros & tail)) + (std::uint64_t{1} << (8 * (length - nines - 1)));
  }

  // Adds one to the positive number's digits (in the bytes of the words, the first character lowest).
  void CountUp() {
    const int last = length_ - 1;
    std::uint64_t& word = words_[last / 8];
    const int shift = 8 * (last % 8);
    if ((word >> shift & 0xFF) != kNine) {
      word += std::uint64_t{1} << shift;
      return;
    }
    // A carry: by characters.
    char text[sizeof words_];
    std::memcpy(text, words_, sizeof text);
    int k = last;
    while (k >= 0 && text[k] == '9') text[k--] = '0';
    if (k >= 0) {
      ++text[k];
    } else {
      // 9..9 became 0..0: a one in front.
      std::memmove(text + 1, text, static_cast<std::size_t>(length_));
      text[0] = '1';
      ++length_;
    }
    std::memcpy(words_, text, sizeof words_);
  }

  std::uint64_t words_[3] = {};
  long value_ = 0;
  int length_ = 0;
  bool known_ = false;
};
