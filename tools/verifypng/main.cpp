// verifypng: draws a recorded verification stream (VERIFY.NCP) to a PNG with
// the centre-line player, for review.
//
//   verifypng [--view THETA,PHI] [--size WxH] [--settings FILE.INI] RECORDING OUT.PNG
//
// The stock, start position, view and display options come from the "Verify"
// and "VerifyCLine" sections of the settings file (their defaults without
// one); --view sets the rotation and tilt in degrees.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Profile.h"
#include "tools/ToolArguments.h"
#include "verify/mill/qt/DrawRecording.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: verifypng [--view THETA,PHI] [--size WxH] [--settings FILE.INI] RECORDING OUT.PNG\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  VerifySettings settings;
  VerifySetupCLine setup;
  bool viewGiven = false;
  double theta = 0, phi = 0, width = 640, height = 480;
  std::string positional[2];
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--view" && hasValue) {
      if (!ParsePair(argv[++i], ',', theta, phi)) return Usage();
      viewGiven = true;
    } else if (arg == "--size" && hasValue) {
      if (!ParsePair(argv[++i], 'x', width, height) || width < 1 || height < 1 || width > 8192 || height > 8192)
        return Usage();
    } else if (arg == "--settings" && hasValue) {
      const plat::Profile file(argv[++i]);
      settings.Read(file);
      setup.Read(file);
    } else if (!arg.empty() && arg[0] != '-' && count < 2) {
      positional[count++] = arg;
    } else {
      return Usage();
    }
  }
  if (count != 2) return Usage();
  if (viewGiven) {
    settings.viewTheta = theta;
    settings.viewPhi = phi;
  }
  const DrawnRecording drawn =
      DrawRecording(positional[0], settings, setup, static_cast<int>(width), static_cast<int>(height));
  if (drawn.picture.isNull()) {
    std::fprintf(stderr, "verifypng: %s\n", drawn.error.c_str());
    return 1;
  }
  if (!drawn.picture.save(QString::fromStdString(positional[1]), "PNG")) {
    std::fprintf(stderr, "verifypng: cannot write %s\n", positional[1].c_str());
    return 1;
  }
  std::printf("%ld records drawn to %s\n", drawn.records, positional[1].c_str());
  if (!drawn.error.empty()) {
    std::fprintf(stderr, "verifypng: %s\n", drawn.error.c_str());
    return 1;
  }
  return 0;
}
