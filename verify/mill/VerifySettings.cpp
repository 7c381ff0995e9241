/*
 * Moves the verification view's settings between the struct and its profile section. Read starts
 * from the defaults, overlays what the profile holds and then brings the view angles into range;
 * Write stores the fields as they stand, without normalising them.
 */
#include "verify/mill/VerifySettings.h"

#include <cmath>

#include "core/base/ProfileRoutines.h"
#include "platform/Profile.h"

namespace {

// The fallback is the field's present value, so the field must hold its default beforehand. One
// component that is not finite drops the whole vector: 1, inf, 3 gives the fallback's three
// values, not a mixture.
void ReadVector(const plat::Profile& file, const char* key, VerifySettings::Vec3& field) {
  const ProfileVector fallback = field;
  ProfileVector value{};
  GetProfileVector(file, kVerifySection, key, value, &fallback);
  for (double v : value)
    if (!std::isfinite(v)) value = fallback;
  field = value;
}

double ReadDouble(const plat::Profile& file, const char* key, double fallback) {
  return GetProfileDouble(file, kVerifySection, key, fallback);
}

}  // namespace

void VerifySettings::Read(const plat::Profile& file) {
  const VerifySettings d;
  *this = d;
  ReadVector(file, "StockOrigin", stockOrigin);
  ReadVector(file, "StockDim", stockDim);
  ReadVector(file, "SpacerDim", spacerDim);
  ReadVector(file, "InitToolPos", initToolPos);
  viewTheta = ReadDouble(file, "ViewTheta", d.viewTheta);
  viewPhi = ReadDouble(file, "ViewPhi", d.viewPhi);
  ReadVector(file, "ViewOrigin", viewOrigin);
  viewScale = ReadDouble(file, "ViewScale", d.viewScale);
  playerType = file.GetInt(kVerifySection, "PlayerType", d.playerType);
  viewScaleRelative = ReadDouble(file, "ViewScaleRelative", d.viewScaleRelative);
  speedIndex = file.GetInt(kVerifySection, "SpeedIndex", d.speedIndex);
  NormaliseView();
}

bool VerifySettings::Write(plat::Profile& file) const {
  // Results are gathered with &=, which does not short-circuit, so the keys after a failed write
  // are still attempted.
  bool ok = true;
  ok &= WriteProfileVector(file, kVerifySection, "StockOrigin", stockOrigin);
  ok &= WriteProfileVector(file, kVerifySection, "StockDim", stockDim);
  ok &= WriteProfileVector(file, kVerifySection, "SpacerDim", spacerDim);
  ok &= WriteProfileVector(file, kVerifySection, "InitToolPos", initToolPos);
  ok &= WriteProfileDouble(file, kVerifySection, "ViewTheta", viewTheta);
  ok &= WriteProfileDouble(file, kVerifySection, "ViewPhi", viewPhi);
  ok &= WriteProfileVector(file, kVerifySection, "ViewOrigin", viewOrigin);
  ok &= WriteProfileDouble(file, kVerifySection, "ViewScale", viewScale);
  ok &= file.WriteInt(kVerifySection, "PlayerType", playerType);
  ok &= WriteProfileDouble(file, kVerifySection, "ViewScaleRelative", viewScaleRelative);
  ok &= file.WriteInt(kVerifySection, "SpeedIndex", speedIndex);
  return ok;
}

// Finiteness comes first because fmod of an infinity is NaN, which would pass every comparison
// below unchanged. Rotation wraps, 750 to 30 and -30 to 330, while tilt is clamped, 200 to 180.
void VerifySettings::NormaliseView() {
  if (!std::isfinite(viewTheta)) viewTheta = 60;
  if (!std::isfinite(viewPhi)) viewPhi = 60;
  viewTheta = std::fmod(viewTheta, 360.0);
  if (viewTheta < 0) viewTheta += 360.0;
  if (viewTheta >= 360.0) viewTheta = 0;  // a tiny negative angle rounds up to 360
  if (viewPhi < 0) viewPhi = 0;
  if (viewPhi > 180) viewPhi = 180;
}
