/*
 * Compares the platform's number formatting and scanning with the C library, text by text. The
 * scan tests run strtod or strtoll first and use the end pointer twice: to tell whether a number
 * was found at all, and how many characters it took. Expected values are therefore computed at run
 * time and hold only while the process is in the C locale.
 */
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// The C library in the C locale is the reference for "%g", strtod and strtol.
TEST(NumberText, FormatDoubleWritesWhatPercentGWrites) {
  const double values[] = {0.0,     -0.0,   0.5,      0.1,       1e-5,     1.0,    2.0,         -3.25,
                           100000,  1e6,    1234567,  123456.5,  0.0001,   0.00001234, 3.14159265, 1e300,
                           -1e-300, 25.4,   0.0003,   999999.5,  1e15,     6.02214076e23};
  for (double v : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%g", v);
    EXPECT_EQ(plat::FormatDouble(v), expected) << v;
  }
  EXPECT_EQ(plat::FormatInteger(-2147483648LL), "-2147483648");
}

TEST(NumberText, ScanDoubleReadsWhatStrtodReads) {
  const char* texts[] = {"1.5", "  -2.25x", "+.5", "1e3", "1e", "1e+", "7.", ".", "abc", "",
                         "0x10", "0x1p4", "0x", "-0xA", "1e400", "-1e400", "1e-400", "inf", "-Infinity", "12,5"};
  for (const char* text : texts) {
    char* end = nullptr;
    const double expected = std::strtod(text, &end);
    std::size_t used = 0;
    const auto got = plat::ScanDouble(text, &used);
    // strtod leaves end at the start when nothing converts, as for "abc" or ".". ScanDouble
    // answers that with an empty optional, because a returned 0 could not be told from a real
    // zero.
    if (end == text) {
      EXPECT_FALSE(got.has_value()) << text;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << text;
    EXPECT_EQ(*got, expected) << text;
    EXPECT_EQ(used, static_cast<std::size_t>(end - text)) << text;
  }
  // NaN is unequal even to itself, so it cannot go through the EXPECT_EQ of the loop.
  const auto nan = plat::ScanDouble("nan");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

TEST(NumberText, ScanIntegerReadsWhatStrtollReads) {
  const char* texts[] = {"42", " -7", "+3", "12abc", "abc", "", "-", "0x10", "0X1f", "010", "08", "0x", "0xg",
                         "-0x1F", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
                         "-9223372036854775809", "99999999999999999999999"};
  // Base 0 lets the prefix decide: "010" is 8 there but 10 in base 10, and "0x10" is 16 there but
  // 0 with one character used in base 10.
  for (int base : {0, 10}) {
    for (const char* text : texts) {
      char* end = nullptr;
      const long long expected = std::strtoll(text, &end, base);
      std::size_t used = 0;
      const auto got = plat::ScanInteger(text, base, &used);
      if (end == text) {
        EXPECT_FALSE(got.has_value()) << text << " base " << base;
        continue;
      }
      ASSERT_TRUE(got.has_value()) << text << " base " << base;
      EXPECT_EQ(*got, expected) << text << " base " << base;
      EXPECT_EQ(used, static_cast<std::size_t>(end - text)) << text << " base " << base;
    }
  }
}

}  // namespace
