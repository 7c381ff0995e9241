#pragma once
// Pairs of numbers in the lathes' settings: one string "%g,%g", the Z value (or first member) first, then the X
// value. Used by the turning verification's "Verify" keys and the lathe cell's "Graphic" keys.

#include <array>
#include <string_view>

#include "platform/Profile.h"

using ProfilePair = std::array<double, 2>;

// Reads "%lf,%lf": 1 when both numbers were read and are finite; otherwise out gets the fallback (zeros without
// one) and 0.
int GetProfileVectorXZ(const plat::Profile& file, std::string_view section, std::string_view key, ProfilePair& out,
                       const ProfilePair* fallback);
bool WriteProfileVectorXZ(plat::Profile& file, std::string_view section, std::string_view key,
                          const ProfilePair& value);
