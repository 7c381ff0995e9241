#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "verify/mill/GeneralNumber.h"

namespace {

std::string Ours(double v) {
  char text[40];
  return std::string(text, WriteGeneralNumber(text, v));
}
std::string Printf(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

TEST(VerifyGeneralNumber, WritesWhatPrintfWrites) {
  const double edges[] = {0.0, -0.0, 1, -1, 0.5, 2.5, 1.5, 0.0001, 0.00009999995, 0.000099999, 1e-5, 123456,
                          999999, 999999.4, 999999.5, 1e6, 99999.95, 99999.85, 9.999995, 9.999985, 1.0000005,
                          0.1, 0.2, 0.3, 1234567, 1e-300, 1e300, 5e-324, 0.00012345650, 2147.483647, -2147.483648,
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::nan(""),
                          // exact binary ties in the sixth digit, values whose shortest text is longer, every
                          // decimal exponent of the fixed form with and without trailing zeros, the range's ends
                          1.234375, -1.234375, 0.1 + 0.2, 1.0 / 3, -2.0 / 3, 0.000123, -0.00012, 0.0012, 0.012, 12.5,
                          -123.25, 1234.5, 12345.5, 123450, 100000, 10, 0.001, std::nextafter(1e-4, 0.0),
                          std::nextafter(1e-4, 1.0), std::nextafter(999999.5, 0.0), std::nextafter(1.0, 0.0),
                          std::nextafter(10.0, 0.0), std::nextafter(100000.0, 0.0), 2147.483648, -0.000100001};
  for (double v : edges) EXPECT_EQ(Ours(v), Printf(v)) << v;

  std::mt19937_64 random(11);
  // Coordinates of the record stream: millionths.
  std::uniform_int_distribution<std::int32_t> micro(std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max());
  std::uniform_int_distribution<std::int32_t> small(-20000000, 20000000);
  for (int k = 0; k < 200000; ++k) {
    const double a = micro(random) / 1e6, b = small(random) / 1e6;
    ASSERT_EQ(Ours(a), Printf(a)) << a;
    ASSERT_EQ(Ours(b), Printf(b)) << b;
  }
  // Any double of every magnitude, and the halfway cases in the decimal digits.
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> power(-8, 8);
  for (int k = 0; k < 200000; ++k) {
    const double v = unit(random) * std::pow(10.0, power(random));
    ASSERT_EQ(Ours(v), Printf(v)) << v;
    const double tie = (std::round(v * 1e5) + 0.5) / 1e5;
    ASSERT_EQ(Ours(tie), Printf(tie)) << tie;
  }
}

// A writer that keeps its last text writes every number of a stream as the
// plain function does: repeats, and numbers equal in value but not in text.
TEST(VerifyGeneralNumber, WriterKeepingTheLastTextWritesTheSame) {
  GeneralNumberWriter writer;
  const double stream[] = {-0.05, -0.05, 0.0, -0.0, -0.0, 0.0, 1.5, 1.5, 1e-7, 1e-7, 2.25, -0.05,
                           std::nan(""), std::nan(""), 3, 3};
  for (double v : stream) {
    char text[40];
    EXPECT_EQ(std::string(text, writer.Write(text, v)), Ours(v)) << v;
  }
}

}  // namespace
