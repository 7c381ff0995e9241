#pragma once
// The arithmetic of bracketed words in program lines and of the numeric edit
// fields: + - * / % ^, parentheses, unary signs and the functions ACOS ASIN
// ATAN COS SIN TAN SQRT RAD DEG (trigonometry in radians).
#include <string_view>

// Status values of EvaluateExpression; their texts come from
// ExpressionErrorText, since the edit fields show them.
enum ExpressionStatus : int {
  kExprOk = 0,
  kExprMissingNumbers = 1,
  kExprInvalidCharacter = 2,
  kExprDivideByZero = 3,
  kExprInvalidOperator = 4,
  kExprTooManyParentheses = 5,
  kExprTooManyTerms = 6,       // more than 20 numbers or 20 operators
  kExprTextTooLong = 7,        // more than kMaxExpressionLength characters
  kExprRemainderByZero = 8,    // "%" with a zero divisor
  kExprNotFinite = 9,          // a number or result that is infinite or not a number
};

inline constexpr std::size_t kMaxExpressionLength = 247;
inline constexpr int kMaxExpressionTerms = 20;

// Returns the value of `text`; `status` receives 0 on success, else one of the
// statuses above and the result is 0.0. An empty text is 0 with status 0.
double EvaluateExpression(std::string_view text, int* status);

// The text of a status ("Ok", "Missing Numbers", ...); "Unknown Error" for a
// value that is no status.
const char* ExpressionErrorText(int status);
