#pragma once
// Settings of the verification view, section "Verify" of the program INI.

#include <array>

#include "verify/StockSettings.h"

namespace plat {
class Profile;
}

struct VerifySettings {
  using Vec3 = std::array<double, 3>;

  Vec3 stockOrigin = kNewMachineStockOrigin;
  Vec3 stockDim = kNewMachineStockSize;
  Vec3 spacerDim{0, 0, 0};
  Vec3 initToolPos{0, 0, 0};
  double viewTheta = 60;
  double viewPhi = 60;
  Vec3 viewOrigin{88, 72, 1};
  double viewScale = 48;
  int playerType = 1;
  double viewScaleRelative = 0.8;
  int speedIndex = 5;

  // Every field; a missing or malformed value takes its default. The view
  // angles come back normalised (see NormaliseView).
  void Read(const plat::Profile& file);
  // Every key; false when any write failed.
  bool Write(plat::Profile& file) const;

  // Rotation into [0, 360), tilt into 0..180; angles that are not finite
  // take the default 60.
  void NormaliseView();
};

inline constexpr const char* kVerifySection = "Verify";
