/*
 * Carries the verification settings between the INI section and the struct, and turns the update
 * speed into an index of kTurnSpeedTable. Read and Write must use the same keys, and both hold the
 * speed within 0 to 100.
 */
#include "verify/turning/TurnVerifySetup.h"

#include <algorithm>
#include <cstdlib>

std::atomic<ColourRef> TurnColours::background{TurnColours::kBackground};
std::atomic<ColourRef> TurnColours::stock{TurnColours::kStock};
std::atomic<ColourRef> TurnColours::tool{TurnColours::kTool};

namespace {

constexpr ProfilePair kDefaultStockOrigin{0, 0};
constexpr ProfilePair kDefaultStockDim{2.0, 1.0};
constexpr ProfilePair kDefaultInitToolPos{2.1, 0.6};
// Around the default stock (length 2, radius 0.5) this view leaves 0.1 at each end and 0.025 above
// and below.
constexpr ProfilePair kDefaultViewMin{-0.1, -0.525};
constexpr ProfilePair kDefaultViewMax{2.1, 0.525};

}  // namespace

void TurnVerifySetup::Read(const plat::Profile& file, std::string_view section) {
  GetProfileVectorXZ(file, section, "StockOrigin", stockOrigin, &kDefaultStockOrigin);
  GetProfileVectorXZ(file, section, "StockDim", stockDim, &kDefaultStockDim);
  GetProfileVectorXZ(file, section, "InitToolPos", initToolPos, &kDefaultInitToolPos);
  GetProfileVectorXZ(file, section, "ViewMin", viewMin, &kDefaultViewMin);
  GetProfileVectorXZ(file, section, "ViewMax", viewMax, &kDefaultViewMax);
  autoRefresh = file.GetInt(section, "AutoRefresh", 1) != 0;
  updateSpeed = std::clamp(file.GetInt(section, "UpdateSpeed", 75), 0, 100);
  toolAboveStock = file.GetInt(section, "ToolAboveStock", 0) != 0;
}

void TurnVerifySetup::Write(plat::Profile& file, std::string_view section) const {
  WriteProfileVectorXZ(file, section, "StockOrigin", stockOrigin);
  WriteProfileVectorXZ(file, section, "StockDim", stockDim);
  WriteProfileVectorXZ(file, section, "InitToolPos", initToolPos);
  WriteProfileVectorXZ(file, section, "ViewMin", viewMin);
  WriteProfileVectorXZ(file, section, "ViewMax", viewMax);
  file.WriteInt(section, "AutoRefresh", autoRefresh ? 1 : 0);
  file.WriteInt(section, "UpdateSpeed", std::clamp(updateSpeed, 0, 100));
  file.WriteInt(section, "ToolAboveStock", toolAboveStock ? 1 : 0);
}

// Works on magnitudes and puts the sign back last, so halves round away from zero: 10 * 15 / 100
// gives (150 + 50) / 100 = 2, and -10 gives -2. The 64-bit product keeps large factors from
// overflowing.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  const long long half = std::llabs(static_cast<long long>(c)) / 2;
  const bool negative = (product < 0) != (c < 0);
  const long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
  return static_cast<int>(negative ? -magnitude : magnitude);
}

int TurnSpeedIndex(int updateSpeed) {
  // The default speed 75 gives (1125 + 50) / 100 = 11, the entry {10, 1}. The clamp covers speeds
  // outside 0 to 100: 110 would give 17 and is held at 15.
  return std::clamp(MulDiv(updateSpeed, 15, 100), 0, static_cast<int>(kTurnSpeedTable.size()) - 1);
}
