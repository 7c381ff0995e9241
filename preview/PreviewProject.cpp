/*
 * Fills a PreviewProject line by line, starting from the struct's defaults. A value that can't be
 * used leaves its field as it was, so a bad line never fails the read, and the last usable line
 * for a key wins.
 */
#include "preview/PreviewProject.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace preview {

namespace {

std::string Trim(std::string s) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
  // base() of the reverse iterator is one past the last non-blank character, so only the trailing
  // blanks go.
  s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "R,G,B" (blanks allowed), each 0..255; the old colour otherwise.
std::uint32_t Colour(const std::string& text, std::uint32_t old) {
  int r, g, b;
  char tail;
  // The tail catches leftovers: "1,2,3x" converts four items, not three, and is refused.
  if (std::sscanf(text.c_str(), " %d , %d , %d %c", &r, &g, &b, &tail) != 3) return old;
  if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return old;
  // Packed with full alpha on top: "255,128,0" gives 0xffff8000.
  return 0xff000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}

}  // namespace

std::optional<PreviewProject> PreviewProject::Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  PreviewProject project;
  std::string line;
  while (std::getline(in, line)) {
    // Without a ';' find gives npos, and substr then takes the whole line.
    line = Trim(line.substr(0, line.find(';')));
    const auto equals = line.find('=');
    if (line.empty() || line[0] == '[' || equals == std::string::npos) continue;
    const std::string key = Lower(Trim(line.substr(0, equals)));
    const std::string value = Trim(line.substr(equals + 1));
    if (key == "header" && !value.empty()) {
      // An absolute value replaces the folder instead of being joined to it.
      project.header = file.parent_path() / value;
    } else if (key == "cells") {
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      // Clamped while still a long, so the cast to int can't overflow: "8" gives 16, "600x"
      // changes nothing.
      if (end != value.c_str() && *end == '\0') project.cells = static_cast<int>(std::clamp(n, 16L, 4096L));
    } else if (key == "stockcolor") {
      project.colours.stock = Colour(value, project.colours.stock);
    } else if (key == "cutcolor") {
      project.colours.cut = Colour(value, project.colours.cut);
    } else if (key == "background") {
      project.colours.background = Colour(value, project.colours.background);
    }
  }
  if (project.header.empty()) return std::nullopt;
  return project;
}

}  // namespace preview
