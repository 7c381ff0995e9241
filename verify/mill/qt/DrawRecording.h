#pragma once
// Draws a whole recorded stream ("VERIFY.NCP") with the centre-line player
// into an image, as the verification window shows it at that size: the view
// is centred in the image and the stock's X size fills the settings' relative
// part of its width.

#include <QImage>
#include <string>

#include "verify/mill/VerifySettings.h"
#include "verify/mill/VerifySetupPlayer.h"

struct DrawnRecording {
  QImage picture;      // null when nothing could be drawn
  long records = 0;    // records played
  std::string error;   // empty when the whole stream was read
};

class CVerifyRecorder;

// Plays every record of the recorder (its attached player draws them) from the
// start position, counting them into out; a record not taken ends it with an
// error naming where ("what" at byte n).
void PlayWholeRecording(CVerifyRecorder& recorder, const double start[3], const char* what, DrawnRecording& out);

DrawnRecording DrawRecording(const std::string& file, const VerifySettings& settings, const VerifySetupCLine& setup,
                             int width, int height);
