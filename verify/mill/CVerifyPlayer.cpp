/*
 * Keeps the settings, tool and window that derived players draw from; new settings or a new tool
 * raise the changed mark, while a new window does not.
 */
#include "verify/mill/CVerifyPlayer.h"

int CVerifyPlayer::SetSetup(const VerifySettings& settings) {
  settings_ = settings;
  changed_ = true;
  return 1;
}

int CVerifyPlayer::SetTool(int tool, int secondTool, int shape, double diameter, double length, double cornerRadius,
                           double tipAngle) {
  tool_ = VerifyTool{tool, secondTool, shape, diameter, length, cornerRadius, tipAngle};
  changed_ = true;
  return 1;
}

int CVerifyPlayer::Reset(CVerifyWindow* window) {
  window_ = window;
  return 1;
}
