/*
 * Plays a recording into the solid player and returns what that player paints on an image window.
 * Settings and tool are handed over before the recorder's Reset(), whose failure ends the job with
 * an error, and the records follow through PlayWholeRecording().
 */
#include "verify/mill/qt/DrawSolidRecording.h"

#include "verify/mill/CReadOnlyRecorder.h"
#include "verify/mill/CSolidPlayer.h"
#include "verify/mill/qt/ImageVerifyWindow.h"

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
  PlayWholeRecording(recorder, s.initToolPos.data(), "record not taken", out);
  // Needed to get the result into the window's image, which is read next. It also runs after a
  // record that was not taken, so the picture can come back together with an error.
  player.Paint();
  out.picture = window.Image();
  return out;
}
