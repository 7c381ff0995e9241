#pragma once
// What Setup Tool Turret keeps in the program INI: the turret switched on or off (with the axis settings that go
// with each way of building the lathe), and where the tools stand in the 3D cell ("Graphic": each turret
// station's tool, the tool on the manual tool post, the post's side, direction and angle, and the turret's offset
// along the cross slide).
//
//   plat::Profile ini(programIni);
//   WriteTurretEnable(ini, true, TurretInputSign::Written);   // "EnableATC" 1, "ShowATC" 1, "AxisSPU" ...
//
// Positions are pairs "Z,X" in inches.

#include <string>
#include <string_view>

namespace plat {
class Profile;
}

// The program INI's "Settings"/"AxisSPU" and "QuadrantNeg" for a lathe with and without the turret, unless the
// sections "Config.ATC" and "Config.NoATC" say otherwise. "QuadrantNeg" gives the jog pad's arrows their
// directions. Both lathes' tool posts hold the tool on the same side of the spindle's axis as their turrets, and a
// new lathe (its tool post in use) has X+ on the up arrow: the tool post takes back the directions of a new lathe,
// the same as the turret's, so that switching the turret on and off again leaves the pad as it was.
inline constexpr const char* kTurretAxisSpu = "-8000 -8000 -8000";
inline constexpr const char* kTurretQuadrantNeg = "3 2 2 1 0 0 1 0 0 0 0";
inline constexpr const char* kToolPostAxisSpu = "-8000 8000 -8000";
inline constexpr const char* kToolPostQuadrantNeg = "3 2 2 1 0 0 1 0 0 0 0";
// What switching the turret off wrote before: X's directions the other way round (X- on the up arrow), for a tool
// post in front of the axis, which neither lathe has. A lathe's start mends it (LatheDefaults).
inline constexpr const char* kFrontToolPostQuadrantNeg = "1 0 0 1 0 0 3 2 2 0 0";

inline constexpr const char* kTurretRestartWarning =
    "Warning: If you change the Tool Turret setting, the application\nwill be restarted for the changes to take "
    "effect.\nAre you sure you want to change the Tool Turret setting?";

// Whether the turret bar's button setting "INPUT2"/"TBBtn" follows the turret (its sign: negative with it).
enum class TurretInputSign { Written, Left };

// "Settings"/"EnableATC"; with the turret "ShowATC" 1 as well; "AxisSPU" and "QuadrantNeg" from "Config.ATC" or
// "Config.NoATC"; and "INPUT2"/"TBBtn" (default 2) negative with the turret, positive without, when asked.
// False when the file could not be written.
bool WriteTurretEnable(plat::Profile& ini, bool enable, TurretInputSign inputSign);

struct ToolPair {
    double z = 0;
    double x = 0;
    bool operator==(const ToolPair&) const = default;
};
// "Graphic"/key as "Z,X"; (0, 0) when missing or not two numbers.
ToolPair ReadToolPair(const plat::Profile& ini, std::string_view key);
bool WriteToolPair(plat::Profile& ini, std::string_view key, const ToolPair& pair);
// "ToolPosSt1" .. "ToolPosSt8".
std::string StationPositionKey(int station);
