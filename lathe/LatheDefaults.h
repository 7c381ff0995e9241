#pragma once
// The lathe programs' own starting settings. The machine description's generic defaults are a mill's (axis 0
// homing towards negative with a travel of 0 .. 6): on a lathe that puts Z on the wrong side of the chuck and X
// on the wrong side of the centre line, so every program that turns, faces or drills stops at once on the soft
// limits. A lathe program therefore adds its own to its program INI wherever they are missing: the Z and X axes
// (name, homing direction, stroke and soft limits) and a starting tool library; at a first start also the turning
// verification's stock, the 3D cell set up to turn that stock (the ring stock, the turning tool in use, the tool
// post's place) and the work zero on the stock's face and axis. ncrun reads the same entries as
// a layer under the INI it is given, so that what ncrun runs is what the program runs.
//
//   PlaceLatheDefaults(programIni);                 // at every start of a lathe program, before the machine is set up
//   for (auto& e : LatheDefaultWrites(lookup)) ...  // the same decision over any settings reader
//
// What a user has is never overwritten: an axis whose section names its letter or its stroke was described by
// someone and stays as it is; soft limits stay unless they are the generic pair a start before this one wrote
// back at its exit; the jog pad's directions stay unless they are the front tool post's an earlier switch of the
// turret off wrote; the tool library goes in only where the INI has none, and no tool section that names a tool
// is replaced.

#include "lathe/SettingLookup.h"

#include <filesystem>
#include <vector>

// The travel of the lathe as installed (inches): Z from 6 towards the chuck to 1 beyond the work's face, X from
// 0.5 past the centre line to 3 out.
inline constexpr double kLatheZStroke = 8, kLatheZSoftNeg = -6, kLatheZSoftPos = 1;
inline constexpr double kLatheXStroke = 4, kLatheXSoftNeg = -0.5, kLatheXSoftPos = 3;

// The two lathes differ in where their tool post stands.
enum class LatheKind { Zorlathe, Kavlathe };

// Every entry of the lathe's starting settings, as a first start writes them.
std::vector<SettingEntry> LatheDefaultSettings(LatheKind machine);
// The entries to write into settings read through `read`: those of LatheDefaultSettings that the rules above let in.
std::vector<SettingEntry> LatheDefaultWrites(const SettingLookup& read, LatheKind machine);
// Writes LatheDefaultWrites of the file into it, in one update. True when nothing was missing or it was written.
bool PlaceLatheDefaults(const std::filesystem::path& programIni, LatheKind machine);
