/*
 * Loads and stores player settings in the section that the virtual Section() names, so the base
 * class's shared keys land in the derived player's own section.
 */
#include "verify/mill/VerifySetupPlayer.h"

#include "platform/Profile.h"

void VerifySetupPlayer::Read(const plat::Profile& file) {
  // Any number but 0 counts as on; Write stores it back as 1.
  autoRefresh = file.GetInt(Section(), "AutoRefresh", 1) != 0;
  updateSpeed = file.GetInt(Section(), "UpdateSpeed", 10);
}

bool VerifySetupPlayer::Write(plat::Profile& file) const {
  bool ok = file.WriteInt(Section(), "AutoRefresh", autoRefresh ? 1 : 0);
  ok &= file.WriteInt(Section(), "UpdateSpeed", updateSpeed);
  return ok;
}

void VerifySetupCLine::Read(const plat::Profile& file) {
  showTool = file.GetInt(Section(), "ShowTool", 1) != 0;
  showRapid = file.GetInt(Section(), "ShowRapid", 1) != 0;
  VerifySetupPlayer::Read(file);
}

bool VerifySetupCLine::Write(plat::Profile& file) const {
  bool ok = file.WriteInt(Section(), "ShowTool", showTool ? 1 : 0);
  ok &= file.WriteInt(Section(), "ShowRapid", showRapid ? 1 : 0);
  // The call stands on the right of &=, so the shared keys are written even after an earlier
  // failure.
  ok &= VerifySetupPlayer::Write(file);
  return ok;
}
