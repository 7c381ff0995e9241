/*
 * Turns an arithmetic text into one number in two stages. EvaluateExpression checks and rewrites a
 * copy of the text, then splits it into a list of numbers and a list of operators, with each
 * operator tagged by the parenthesis depth it stands at. Evaluate folds the lists into a single
 * value, deepest level first, through Apply. Functions go through the same lists as two-operand
 * operators with a placeholder 0 on the left. The first failure ends the work with its status and
 * a result of 0.0.
 */
#include "core/language/ExpressionEvaluator.h"

#include "core/base/NumberText.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace {

struct FunctionName {
  std::string_view name;
  char code;
};

// A-names first, so that "ASIN" is never read as "SIN".
constexpr std::array<FunctionName, 9> kFunctions{{
    {"ACOS", 'e'}, {"ASIN", 'f'}, {"ATAN", 'g'}, {"COS", 'c'}, {"SIN", 's'},
    {"TAN", 't'}, {"SQRT", 'h'}, {"RAD", 'i'}, {"DEG", 'j'},
}};

// Must hold the same letters as the codes in kFunctions; a code left out here would fail the
// character check after the renaming.
constexpr std::string_view kFunctionCodes = "efgcsthij";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsFunctionCode(char c) { return kFunctionCodes.find(c) != std::string_view::npos; }
bool IsOperator(char c)
{
  return c == '^' || c == '*' || c == '/' || c == '%' || c == '-' || c == '+' || IsFunctionCode(c);
}

struct PendingOperator {
  char op;
  int level;  // 128 per parenthesis depth
};

// ops[k] stands between numbers[k] and numbers[k + 1]; both lists are compacted together to keep
// that true.
struct Terms {
  std::array<double, kMaxExpressionTerms> numbers{};
  std::array<PendingOperator, kMaxExpressionTerms> ops{};
  int numberCount = 0;
  int opCount = 0;
};

int Fail(int status, double& result)
{
  result = 0.0;
  return status;
}

// Applies one operator; returns a status.
int Apply(char op, double a, double b, double& out)
{
  constexpr double kDegree = std::numbers::pi / 180.0;
  switch (op) {
    case '+': out = a + b; break;
    case '-': out = a - b; break;
    case '*': out = a * b; break;
    case '/':
      if (b == 0.0) return kExprDivideByZero;
      out = a / b;
      break;
    case '%':
      if (b == 0.0) return kExprRemainderByZero;
      // fmod keeps the sign of the dividend: -7 % 3 gives -1.
      out = std::fmod(a, b);
      break;
    case '^': out = std::pow(a, b); break;
    // Functions use only b; a is the placeholder 0 from the renaming.
    case 'c': out = std::cos(b); break;
    case 's': out = std::sin(b); break;
    case 't': out = std::tan(b); break;
    case 'e': out = std::acos(b); break;
    case 'f': out = std::asin(b); break;
    case 'g': out = std::atan(b); break;
    case 'h': out = std::sqrt(b); break;
    case 'i': out = b * kDegree; break;
    case 'j': out = b / kDegree; break;
    default: return kExprInvalidOperator;
  }
  // Catches what the cases let through, such as SQRT of -1 or a power that overflows.
  return std::isfinite(out) ? kExprOk : kExprNotFinite;
}

bool InGroup(char op, int group)
{
  switch (group) {
    case 0: return IsFunctionCode(op);
    case 1: return op == '^';
    case 2: return op == '*' || op == '/' || op == '%';
    default: return op == '-' || op == '+';
  }
}

// Works from the deepest parentheses outwards and, within a level, through the groups of InGroup
// in order of precedence. For 2*(3+4) the numbers are 2, 3, 4 and the operators are * at level 0
// and + at level 128: the sum makes 7 first, then the product makes 14.
int Evaluate(Terms& t, int deepest, double& result)
{
  for (int level = deepest; level >= 0; --level) {
    for (int group = 0; group < 4; ++group) {
      int k = 0;
      while (k < t.opCount) {
        PendingOperator const o = t.ops[k];
        if (o.level != level * 128 || !InGroup(o.op, group)) {
          ++k;
          continue;
        }
        // An expression that ends in an operator has no right operand; the
        // tokenizer reports that as missing numbers before we get here.
        if (k + 1 >= t.numberCount) return kExprMissingNumbers;
        double value = 0.0;
        int const status = Apply(o.op, t.numbers[k], t.numbers[k + 1], value);
        if (status != kExprOk) return status;
        // The result takes the left operand's slot and both lists close up. k stays put because
        // the next operator has moved into its place, so equal precedence runs left to right:
        // 10-4-3 gives 6, then 3, and 2^3^2 gives 64.
        t.numbers[k] = value;
        for (int m = k + 1; m + 1 < t.numberCount; ++m) t.numbers[m] = t.numbers[m + 1];
        for (int m = k; m + 1 < t.opCount; ++m) t.ops[m] = t.ops[m + 1];
        --t.numberCount;
        --t.opCount;
      }
    }
  }
  // Operators of another group letter cannot remain: the character check lets
  // only known operators through.
  if (t.opCount != 0) return kExprInvalidOperator;
  result = t.numberCount > 0 ? t.numbers[0] : 0.0;
  return kExprOk;
}

}  // namespace

double EvaluateExpression(std::string_view text, int* status)
{
  double result = 0.0;
  int st = kExprOk;
  auto finish = [&](int s) {
    if (status) *status = s;
    return s == kExprOk ? result : 0.0;
  };

  if (text.empty()) return finish(kExprOk);
  if (text.size() > kMaxExpressionLength) return finish(Fail(kExprTextTooLong, result));

  bool allDigits = true;
  for (char c : text) allDigits = allDigits && IsDigit(c);
  if (allDigits) {
    ReadDecimal(text, result);
    return finish(std::isfinite(result) ? kExprOk : Fail(kExprNotFinite, result));
  }

  std::string s(text);
  // Upper case also keeps typed letters apart from function codes: a typed "2c3" becomes "2C3" and
  // fails the character check.
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // Each name becomes "0", its code and blanks up to the old length: SIN(RAD(30)) turns into 0s
  // (0i (30)). RAD then gives about 0.5236 at level 128, and SIN gives 0.5 at level 0.
  for (auto const& f : kFunctions) {
    for (std::size_t at = s.find(f.name); at != std::string::npos; at = s.find(f.name, at + 1)) {
      s[at] = '0';
      s[at + 1] = f.code;
      for (std::size_t k = 2; k < f.name.size(); ++k) s[at + k] = ' ';
    }
  }
  for (char c : s) {
    bool const ok = c == ' ' || IsDigit(c) || c == 'E' || c == ')' || c == '(' || c == '.' || IsOperator(c);
    if (!ok) return finish(Fail(kExprInvalidCharacter, result));
  }

  Terms t;
  int depth = 0;
  int deepest = 0;
  std::size_t i = 0;
  auto addNumber = [&](double v) {
    if (t.numberCount == kMaxExpressionTerms) return false;
    t.numbers[t.numberCount++] = v;
    return true;
  };
  // The level comes from the depth where the operator itself stands, so a function is applied
  // after the parenthesis that follows it.
  auto addOperator = [&](char op) {
    if (t.opCount == kMaxExpressionTerms) return false;
    t.ops[t.opCount++] = PendingOperator{op, depth * 128};
    return true;
  };
  // A sign stands for itself when a digit follows; before a parenthesis or a
  // function (which the renaming above turned into "0" and a code letter) it
  // becomes -1 or +1 times what follows.
  auto signIsNumber = [&](std::size_t at) {
    if (at + 1 >= s.size() || !IsDigit(s[at + 1])) return false;
    return !(s[at + 1] == '0' && at + 2 < s.size() && IsFunctionCode(s[at + 2]));
  };

  // Each round takes a number and the operator after it. The loop is left normally only when the
  // text runs out behind a number, which leaves one number more than operators.
  for (;;) {
    // Look for the next number.
    for (;;) {
      if (i >= s.size()) return finish(Fail(kExprMissingNumbers, result));
      char const c = s[i];
      if (c == '(') {
        ++depth;
        if (depth > deepest) deepest = depth;
        ++i;
        continue;
      }
      if (IsDigit(c) || c == '+' || c == '-' || c == '.') break;
      ++i;
    }
    // -(2)^2 becomes -1*(2)^2 and gives -4, because ^ goes before *; in -2^2 the sign belongs to
    // the number and the result is 4.
    if ((s[i] == '+' || s[i] == '-') && !signIsNumber(i)) {
      if (!addNumber(s[i] == '-' ? -1.0 : 1.0) || !addOperator('*'))
        return finish(Fail(kExprTooManyTerms, result));
      ++i;
      continue;
    }
    double value = 0.0;
    std::size_t const used = ReadDecimal(std::string_view(s).substr(i), value);
    if (used == 0) return finish(Fail(kExprMissingNumbers, result));
    if (!std::isfinite(value)) return finish(Fail(kExprNotFinite, result));
    if (!addNumber(value)) return finish(Fail(kExprTooManyTerms, result));
    // The operator after the number is searched from the number's end, so that
    // a signed exponent stays part of the number.
    i += used;
    while (i < s.size() && !IsOperator(s[i])) {
      if (s[i] == ')') {
        --depth;
        // A ")" without its "(" would put the operators after it below level
        // 0, where they would never be applied.
        if (depth < 0) return finish(Fail(kExprTooManyParentheses, result));
      }
      ++i;
    }
    if (i >= s.size()) break;
    if (!addOperator(s[i])) return finish(Fail(kExprTooManyTerms, result));
    ++i;
  }
  if (depth < 0) return finish(Fail(kExprTooManyParentheses, result));

  st = Evaluate(t, deepest, result);
  if (st != kExprOk) return finish(Fail(st, result));
  return finish(kExprOk);
}

const char* ExpressionErrorText(int status)
{
  switch (status) {
    case kExprOk: return "Ok";
    case kExprMissingNumbers: return "Missing Numbers";
    case kExprInvalidCharacter: return "Invalid Character";
    case kExprDivideByZero: return "Divide By Zero";
    case kExprInvalidOperator: return "Invalid Operator";
    case kExprTooManyParentheses: return "Too Many Parentheses";
    case kExprTooManyTerms: return "Too Many Numbers or Operators";
    case kExprTextTooLong: return "Expression Too Long";
    case kExprRemainderByZero: return "Remainder By Zero";
    case kExprNotFinite: return "Result Is Not a Finite Number";
    default: return "Unknown Error";
  }
}
