#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "verify/mill/SequenceText.h"

namespace {

// Counted up in place or written afresh, the text is always the number's: across carries into a new digit, after a
// restart or a jump, and for numbers that do not count up from a positive one.
TEST(VerifySequenceText, WritesEveryNumberOfASequence) {
  std::vector<long> sequence;
  for (long n = 1; n <= 1201; ++n) sequence.push_back(n);
  // Into an eighth and a ninth digit, the longest counted in one word and the first beyond it.
  for (long n = 9999990; n <= 10000011; ++n) sequence.push_back(n);
  for (long n = 99999990; n <= 100000011; ++n) sequence.push_back(n);
  for (long n : {1L, 2L, 98L, 99L, 100L, 999998L, 999999L, 1000000L, 1000001L, 7L, 0L, 1L, -5L, -4L, -1L, 0L, 1L,
                 LONG_MAX - 1, LONG_MAX, LONG_MIN, LONG_MIN + 1, 9L, 10L})
    sequence.push_back(n);
  SequenceText writer;
  for (long n : sequence) {
    char text[32];
    EXPECT_EQ(std::string(text, writer.Write(text, n)), std::to_string(n));
  }
}

}  // namespace
