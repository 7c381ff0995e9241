/*
 * Replays a recording through the solid player into an image in memory and returns the picture
 * with a record count. The recorder reads the file and drives the player, which must be set up and
 * attached before Reset. Failures come back as text in the result.
 */
#include "verify/qt/DrawSolidRecording.h"

#include <cstdio>

#include "verify/CReadOnlyRecorder.h"
#include "verify/CSolidPlayer.h"
#include "verify/qt/ImageVerifyWindow.h"

DrawnRecording DrawSolidRecording(const std::string& file, const VerifySettings& settings,
                                  const std::filesystem::path& dataFolder, int width, int height,
                                  const VerifyTool& tool) {
  DrawnRecording out;
  ImageVerifyWindow window(width, height);
  CReadOnlyRecorder recorder(file, &window);
  if (!recorder.IsOpen()) {
    out.error = "cannot open " + file;
    return out;
  }
  VerifySettings s = settings;
  s.NormaliseView();
  CSolidPlayer player(dataFolder);
  player.SetSetup(s);
  player.SetTool(tool.tool, tool.secondTool, tool.shape, tool.diameter, tool.length, tool.cornerRadius,
                 tool.tipAngle);
  recorder.SetPlayer(&player);
  if (!recorder.Reset()) {
    out.error = player.LastFailure() == CSolidPlayer::Failure::kEngineMissing ? "the solid engine cannot be loaded"
                                                                               : "the solid view cannot be opened";
    return out;
  }
  long position = recorder.StartPosition();
  double point[3] = {s.initToolPos[0], s.initToolPos[1], s.initToolPos[2]};
  do {
    // Kept because the read may move the position, and the message must name where the record
    // began.
    const long at = position;
    if (!recorder.ReadVerifyRecord(position, point)) {
      char text[96];
      std::snprintf(text, sizeof text, "record at byte %ld not taken", at);
      out.error = text;
      break;
    }
    // Position 0 marks the end, so the read that yields it is not counted. A refused record also
    // ends the loop, but what was drawn so far is still painted and returned beside the error.
    if (position != 0) ++out.records;
  } while (position != 0);
  player.Paint();
  out.picture = window.Image();
  return out;
}
