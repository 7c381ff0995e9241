/*
 * Plays a recording from file into a centre-line player without a screen and returns the player's
 * picture. DrawRecording() sets up window, recorder and player, and PlayWholeRecording() then
 * drives the recorder record by record.
 */
#include "verify/mill/qt/DrawRecording.h"

#include <cstdio>

#include "verify/mill/CReadOnlyRecorder.h"
#include "verify/mill/HeadlessVerifyWindow.h"
#include "verify/mill/qt/CCenterLinePlayer.h"

void PlayWholeRecording(CVerifyRecorder& recorder, const double start[3], const char* what, DrawnRecording& out) {
  // ReadVerifyRecord() moves position on, so the start of the record is kept in at for the error
  // text. A position of 0 afterwards means the end, and that read is not counted. The point
  // carries over from one record to the next.
  long position = recorder.StartPosition();
  double point[3] = {start[0], start[1], start[2]};
  do {
    const long at = position;
    if (!recorder.ReadVerifyRecord(position, point)) {
      char text[96];
      std::snprintf(text, sizeof text, "%s at byte %ld", what, at);
      out.error = text;
      break;
    }
    if (position != 0) ++out.records;
  } while (position != 0);
}

DrawnRecording DrawRecording(const std::string& file, const VerifySettings& settings, const VerifySetupCLine& setup,
                             int width, int height) {
  DrawnRecording out;
  HeadlessVerifyWindow window(width, height);
  CReadOnlyRecorder recorder(file, &window);
  if (!recorder.IsOpen()) {
    out.error = "cannot open " + file;
    return out;
  }
  VerifySettings s = settings;
  s.NormaliseView();
  s.viewOrigin[0] = width / 2.0;
  s.viewOrigin[1] = height / 2.0;
  // For a width of 800, a relative scale of 0.5 and a stock length of 10 the scale is 40, so the
  // stock spans 400 pixels. A length of 0 keeps the scale from the settings.
  if (s.stockDim[0] > 0) s.viewScale = width * s.viewScaleRelative / s.stockDim[0];

  CCenterLinePlayer player;
  player.SetSetup(s);
  static_cast<VerifySetupCLine&>(player.GetPlayerSetup()) = setup;
  recorder.SetPlayer(&player);
  recorder.Reset();

  PlayWholeRecording(recorder, s.initToolPos.data(), "damaged record", out);
  out.picture = player.Picture();
  if (out.picture.isNull() && out.error.empty()) out.error = "no picture of that size";
  return out;
}
