// solidpng: cuts an NC program (verified first) or a recorded verification
// stream (VERIFY.NCP) into the solid and writes the picture as a PNG.
//
//   solidpng [--settings FILE.INI] [--config NAME] [--size WxH] [--cells N] [--view THETA,PHI] INPUT OUT.PNG
//
// The stock, the start position and the view come from the "Verify" section of
// the settings file, which is also the machine of the verification (ncrun's
// --ini); --cells sets the height field's cells along the stock's longer side.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/ToolArguments.h"
#include "tools/solidpng/SolidPicture.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: solidpng [--settings FILE.INI] [--config NAME] [--size WxH] [--cells N] [--view THETA,PHI] "
               "INPUT OUT.PNG\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  SolidPictureRequest request;
  std::string positional[2];
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    double a, b;
    if (arg == "--settings" && hasValue) {
      request.settings = argv[++i];
    } else if (arg == "--config" && hasValue) {
      request.config = argv[++i];
    } else if (arg == "--size" && hasValue) {
      if (!ParsePair(argv[++i], 'x', a, b) || a < 1 || b < 1 || a > 8192 || b > 8192) return Usage();
      request.width = static_cast<int>(a), request.height = static_cast<int>(b);
    } else if (arg == "--cells" && hasValue) {
      request.cells = std::atoi(argv[++i]);
      if (request.cells < 16 || request.cells > 4096) return Usage();
    } else if (arg == "--view" && hasValue) {
      if (!ParsePair(argv[++i], ',', request.theta, request.phi)) return Usage();
      request.viewGiven = true;
    } else if (!arg.empty() && arg[0] != '-' && count < 2) {
      positional[count++] = arg;
    } else {
      return Usage();
    }
  }
  if (count != 2) return Usage();
  request.input = positional[0];
  const SolidPicture made = MakeSolidPicture(request);
  if (made.picture.isNull()) {
    std::fprintf(stderr, "solidpng: %s\n", made.error.c_str());
    return 1;
  }
  if (!made.picture.save(QString::fromStdString(positional[1]), "PNG")) {
    std::fprintf(stderr, "solidpng: cannot write %s\n", positional[1].c_str());
    return 1;
  }
  std::printf("%ld records cut into %s\n", made.records, positional[1].c_str());
  if (!made.error.empty()) {
    std::fprintf(stderr, "solidpng: %s\n", made.error.c_str());
    return 1;
  }
  return 0;
}
