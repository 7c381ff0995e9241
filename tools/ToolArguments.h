#pragma once
// Option values of the picture tools (verifypng, solidpng).

#include <cstdlib>

// Two numbers with a separator between them ("640x480", "60,30"); false unless
// the whole text is that.
inline bool ParsePair(const char* text, char separator, double& a, double& b) {
  char* end = nullptr;
  a = std::strtod(text, &end);
  if (end == text || *end != separator) return false;
  const char* second = end + 1;
  b = std::strtod(second, &end);
  return end != second && *end == '\0';
}
