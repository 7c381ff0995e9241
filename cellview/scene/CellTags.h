#pragma once
// The tags of the mill's cell scene: parts of the installed machine model the program finds, and the models it
// makes and hangs under them.
namespace celltag {

inline constexpr int kTable = 2;             // machine table: parent of the vise object and the clamps
inline constexpr int kSpeedKnob = 20;        // spindle speed knob
inline constexpr int kSpindle = 100;         // spindle: parent of the tool holder in use
inline constexpr int kFirstHolder = 101;     // holders of tool-changer stations 1-4 (101-104)
inline constexpr int kFirstMount = 111;      // tool mounts of stations 1-4; the tool model is their first child
inline constexpr int kSpindleMark = 121;     // vertex 1: where a holder sits in the spindle
inline constexpr int kFirstStation = 301;    // station parents (301-304)
inline constexpr int kFirstStationMark = 321;  // vertex 1: where a holder sits in station 1-4

inline constexpr int kVise = 200;            // vise object (an empty placeholder with clamps)
inline constexpr int kJawA = 201, kJawB = 202;
inline constexpr int kFirstClamp = 210;      // step clamps 1-4: 210, 220, 230, 240
inline constexpr int kFirstViseClamp = 220;  // the manual vise's hold-down clamps: 220 + key number - 1
inline constexpr int kClampBarA = 231, kClampBarB = 232, kClampToe = 233, kClampNut = 234, kClampStep = 235;
inline constexpr int kClampStud = 236;
inline constexpr int kWorkpiece = 400;
inline constexpr int kSpacer = 401;

}  // namespace celltag
