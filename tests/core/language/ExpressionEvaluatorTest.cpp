#include "core/language/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct ExprCase {
  const char* text;
  double value;
  int status;
};

// Values are compared to 1e-9; a failing status always returns 0.
const ExprCase kCases[] = {
    {"", 0, kExprOk},
    {"42", 42, kExprOk},
    {"2+3*4", 14, kExprOk},
    {"(2+3)*4", 20, kExprOk},
    {"2^3^2", 64, kExprOk},  // left to right, like the other operators
    {"-(2+3)", -5, kExprOk},
    {"7%3", 1, kExprOk},
    {"-7%3", -1, kExprOk},  // remainder takes the dividend's sign
    {"SIN(RAD(30))", 0.5, kExprOk},
    {"SQRT(16)", 4, kExprOk},
    {"sin(0)", 0, kExprOk},
    {"deg(acos(0))", 90, kExprOk},
    {"ASIN(1)*2", 3.141592653589793, kExprOk},  // never read as A + SIN
    {"ATAN(1)*4", 3.141592653589793, kExprOk},
    {"COS(0)+TAN(0)", 1, kExprOk},
    {"(2", 2, kExprOk},  // an unclosed "(" is accepted
    {"1E3", 1000, kExprOk},
    {"1E-3", 0.001, kExprOk},  // the signed exponent belongs to the number
    {"2.5E+1/5", 5, kExprOk},
    {"-SIN(RAD(30))", -0.5, kExprOk},  // a sign before a function negates it
    {"2*-SQRT(4)", -4, kExprOk},
    {"3-SQRT(4)", 1, kExprOk},
    {"2*-3", -6, kExprOk},
    {"((1+1)*(2+1))^2", 36, kExprOk},
    {" 1 + 2 ", 3, kExprOk},
    {"2+", 0, kExprMissingNumbers},
    {"SIN", 0, kExprMissingNumbers},
    {"2/0", 0, kExprDivideByZero},
    {"2/(1-1)", 0, kExprDivideByZero},
    {"2)", 0, kExprTooManyParentheses},
    {"2)+(3", 0, kExprTooManyParentheses},
    {"X1", 0, kExprInvalidCharacter},
    {"2&3", 0, kExprInvalidCharacter},
    {"5%0", 0, kExprRemainderByZero},
    {"ASIN(2)", 0, kExprNotFinite},
    {"SQRT(-1)", 0, kExprNotFinite},
    {"10^400", 0, kExprNotFinite},
    {"1E999", 0, kExprNotFinite},
};

TEST(ExpressionEvaluator, ValuesAndStatuses)
{
  for (auto const& c : kCases) {
    int status = -1;
    double const v = EvaluateExpression(c.text, &status);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_NEAR(v, c.value, 1e-9) << c.text;
  }
}

std::string Repeat(const char* term, int count)
{
  std::string s = "1";
  for (int i = 1; i < count; ++i) s += term;
  return s;
}

TEST(ExpressionEvaluator, TermAndLengthLimits)
{
  int status = -1;
  // 20 numbers are the most an expression holds; more is refused, not cut.
  EXPECT_DOUBLE_EQ(EvaluateExpression(Repeat("+1", 20), &status), 20);
  EXPECT_EQ(status, kExprOk);
  EXPECT_EQ(EvaluateExpression(Repeat("+1", 25), &status), 0);
  EXPECT_EQ(status, kExprTooManyTerms);
  // A sign before a parenthesis counts as a number and an operator.
  EXPECT_EQ(EvaluateExpression("-(" + Repeat("+1", 20) + ")", &status), 0);
  EXPECT_EQ(status, kExprTooManyTerms);

  std::string const longest(kMaxExpressionLength, '1');
  EvaluateExpression("1" + std::string(kMaxExpressionLength - 1, ' '), &status);
  EXPECT_EQ(status, kExprOk);
  EvaluateExpression(longest + " ", &status);
  EXPECT_EQ(status, kExprTextTooLong);
}

TEST(ExpressionEvaluator, EveryStatusHasItsOwnText)
{
  const char* const expected[] = {"Ok",
                                  "Missing Numbers",
                                  "Invalid Character",
                                  "Divide By Zero",
                                  "Invalid Operator",
                                  "Too Many Parentheses",
                                  "Too Many Numbers or Operators",
                                  "Expression Too Long",
                                  "Remainder By Zero",
                                  "Result Is Not a Finite Number"};
  for (int s = 0; s <= kExprNotFinite; ++s) EXPECT_STREQ(ExpressionErrorText(s), expected[s]) << s;
  EXPECT_STREQ(ExpressionErrorText(99), "Unknown Error");
}

}  // namespace
