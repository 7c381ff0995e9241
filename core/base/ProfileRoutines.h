#pragma once
// Typed values in INI files: doubles ("%g"), three-component vectors
// ("%g,%g,%g") and window placements (ten numbers). They take the file they
// work on, so a caller never has to point a shared "current profile" anywhere.
// All numbers are written and read in the C locale.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/Profile.h"

// A window's saved position: flags, show command, minimised and maximised
// positions and the normal rectangle, stored as
// "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d".
struct WindowPlacement {
  std::uint32_t length = 0;  // sizeof(WindowPlacement) once filled in
  std::uint32_t flags = 0;
  std::uint32_t showCommand = 0;
  std::int32_t minX = 0, minY = 0;
  std::int32_t maxX = 0, maxY = 0;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

using ProfileVector = std::array<double, 3>;

// A section or key name with a number in it: NumberedName("Tool%02d", 3) is "Tool03".
std::string NumberedName(const char* format, int n);

bool WriteProfileDouble(plat::Profile& file, std::string_view section, std::string_view key, double value);
// The default when the key is missing or empty; 0 when its text is not a number.
double GetProfileDouble(const plat::Profile& file, std::string_view section, std::string_view key, double fallback);

bool WriteProfileVector(plat::Profile& file, std::string_view section, std::string_view key, const ProfileVector& value);
// Reads "%lf,%lf,%lf": 1 when all three numbers were read and are finite
// (anything after them is ignored); otherwise out gets the fallback (zeros
// without one) and 0.
int GetProfileVector(const plat::Profile& file, std::string_view section, std::string_view key, ProfileVector& out,
                     const ProfileVector* fallback);

bool WriteProfilePlacement(plat::Profile& file, const WindowPlacement& placement, std::string_view section,
                           std::string_view key);
// 1 when all ten numbers were read (placement.length is then set); 0 when not,
// and the placement is then not to be used.
int GetProfilePlacement(const plat::Profile& file, WindowPlacement& placement, std::string_view section,
                        std::string_view key);
