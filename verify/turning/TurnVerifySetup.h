#pragma once
// The settings of the turning verification, section "Verify" of the lathe program's INI, and the speed table.
//
//   key              field                          default        meaning
//   "StockOrigin"    stock origin (Z, X)            0,0            the stock's left centre in program coordinates
//   "StockDim"       stock size (length, diameter)  2,1
//   "InitToolPos"    initial tool position (Z, X)   2.1,0.6        where the tool is drawn after a reset
//   "ViewMin"        view minimum (Z, X)            -0.1,-0.525    lower-left corner of the world window
//   "ViewMax"        view maximum (Z, X)            2.1,0.525      upper-right corner
//   "AutoRefresh"    auto refresh                   1              redraw after the window is resized
//   "UpdateSpeed"    update speed 0..100            75             drawing speed (TurnSpeedTable)
//   "ToolAboveStock" tool above stock               0              mirror the view: the tool above the stock
//   "ShowChuck"      show chuck (solid)             1              the chuck, jaws and origin marker
// and the solid player's colours shared by every player: "BkColor" 0xFFFFFF, "StockColor" 0xC00000, "ToolColor"
// 0x808000 (colour references 0x00BBGGRR).
//
// Pairs that are not two finite numbers read as their default; the speed is held within 0..100.

#include <array>
#include <atomic>
#include <memory>

#include "verify/turning/ProfilePairs.h"
#include "verify/turning/ViewportDc.h"

struct TurnVerifySetup {
  TurnVerifySetup() = default;
  virtual ~TurnVerifySetup() = default;
  TurnVerifySetup(const TurnVerifySetup&) = default;
  TurnVerifySetup& operator=(const TurnVerifySetup&) = default;

  ProfilePair stockOrigin{};    // Z, X
  ProfilePair stockDim{};       // length Z, diameter X
  ProfilePair initToolPos{};    // Z, X
  ProfilePair viewMin{};        // Z, X
  ProfilePair viewMax{};        // Z, X
  int autoRefresh = 0;
  int updateSpeed = 0;          // 0 .. 100
  int toolAboveStock = 0;

  // The keys above with their defaults (read) or as they are (written).
  void Read(const plat::Profile& file, std::string_view section);
  void Write(plat::Profile& file, std::string_view section) const;
};

struct TurnVerifySetupSolid : TurnVerifySetup {
  int msPerDisplay = 1;         // derived from the update speed, not stored
  int stepsPerDisplay = 2;      // derived from the update speed, not stored
  int showChuck = 0;            // "ShowChuck"
};

// 16 entries of (pixel steps between tool displays, milliseconds of each display).
struct TurnSpeedEntry {
  int steps;
  int ms;
};
inline constexpr std::array<TurnSpeedEntry, 16> kTurnSpeedTable = {{{1, 250}, {1, 100}, {1, 50}, {1, 25},
                                                                     {1, 10},  {1, 5},   {1, 3},  {1, 2},
                                                                     {1, 1},   {2, 1},   {4, 1},  {10, 1},
                                                                     {20, 1},  {30, 0},  {50, 0}, {1000, 0}}};
// a * b / c rounded to the nearest whole number, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);
// The entry of an update speed: MulDiv(speed, 15, 100), held within the table.
int TurnSpeedIndex(int updateSpeed);

// The colours every solid player draws with; changed on the user-interface thread, read while drawing.
struct TurnColours {
  static constexpr ColourRef kBackground = 0xFFFFFF;
  static constexpr ColourRef kStock = 0xC00000;
  static constexpr ColourRef kTool = 0x808000;
  static std::atomic<ColourRef> background, stock, tool;
};
