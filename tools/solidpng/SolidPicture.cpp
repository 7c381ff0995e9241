/*
 * Turns a request into a picture. An input without the ".ncp" ending is first run as an NC program
 * in verify mode, which leaves a recording in a scratch folder; an input with that ending is used
 * as it is. DrawSolidRecording then cuts the recording, with that folder as its data folder. A run
 * that fails returns early with its collected output as the error and a null picture.
 */
#include "tools/solidpng/SolidPicture.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Profile.h"
#include "tools/ncrun/NcRunner.h"
#include "verify/mill/SolidEngine.h"
#include "verify/mill/qt/DrawSolidRecording.h"

namespace fs = std::filesystem;

namespace {

bool IsRecording(const std::string& name) {
  std::string ext = fs::path(name).extension().string();
  // The lambda takes unsigned char because tolower is undefined for negative values other than
  // EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".ncp";
}

// A data folder of our own: the project file (with the cells asked for), and
// room for the header file and the recording.
struct Scratch {
  fs::path folder;
  Scratch() {
    folder = fs::temp_directory_path() / ("solidpng-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  ~Scratch() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    fs::remove_all(folder, error);
  }
};

}  // namespace

SolidPicture MakeSolidPicture(const SolidPictureRequest& request) {
  SolidPicture out;
  Scratch scratch;
  {
    // The inner block closes both streams, so the project file is flushed before the folder is
    // used.
    std::ifstream in(WKAV_PREVIEW_PROJECT);
    std::ofstream project(scratch.folder / "TESTPREV.PRJ");
    std::string line;
    while (std::getline(in, line))
      if (request.cells <= 0 || line.rfind("Cells=", 0) != 0) project << line << "\n";
    if (request.cells > 0) project << "Cells=" << request.cells << "\n";
  }
  std::string recording = request.input;
  if (!IsRecording(request.input)) {
    NcRunOptions options;
    options.config = request.config;
    options.ini = request.settings;
    options.mode = NcRunOptions::Mode::Verify;
    options.record = (scratch.folder / "VERIFY.NCP").string();
    options.program = request.input;
    std::ostringstream said, errors;
    if (RunNcProgram(options, said, errors) != 0) {
      out.error = "the verification did not end normally:\n" + said.str() + errors.str();
      return out;
    }
    recording = options.record;
  }
  VerifySettings settings;
  if (!request.settings.empty()) settings.Read(plat::Profile(request.settings));
  // Applied after Read, so a view in the request wins over the one in the settings file.
  if (request.viewGiven) settings.viewTheta = request.theta, settings.viewPhi = request.phi;
  SolidEngine::SetLibraryPath(WKAV_PREVIEW_LIBRARY);
  const DrawnRecording drawn =
      DrawSolidRecording(recording, settings, scratch.folder, request.width, request.height);
  out.picture = drawn.picture;
  out.records = drawn.records;
  out.error = drawn.error;
  return out;
}
