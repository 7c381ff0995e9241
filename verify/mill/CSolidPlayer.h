#pragma once
// The solid player: shows the stock being cut as a solid. It draws nothing
// itself: at every reset it writes the header file "PREVIEW.RVP" (the stock,
// a default tool and the start position) into the data folder, opens a solid
// view of the engine (SolidEngine.h) on "TESTPREV.PRJ" there and the window,
// and from then on hands every move, arc and tool to the engine as one record
// line each. The engine draws into the window when the window paints.
//
// Record lines ("%ld" sequence number from 1 at every opening, numbers "%g"):
//   SetPosition   "n 7000 x y z"
//   FeedMove and RapidMove alike   "n 7001 x y z"
//   Arc           "n 71pd cx cy cz ex ey ez": code 72 + 10 plane + 1 when
//                 counter-clockwise; the centre absolute (the last position
//                 sent plus the offset). A full circle in XY goes as two
//                 halves; arcs in ZX and YZ are cut where they cross their
//                 centre's height.
//   ToolRecord    "n 200ss Tt shape+1 diameter corner 0 0 tip 0 length diameter length 1 0 0 0 0"
//
// Every sending operation returns 1 when the engine took the line, and 0 when
// it refused it, threw, or no solid view is open (a reset that failed leaves
// none: nothing reaches an engine that is not there).

#include <filesystem>
#include <string>

#include "preview/PreviewApi.h"
#include "verify/mill/CVerifyPlayer.h"
#include "verify/mill/GeneralNumber.h"
#include "verify/mill/SequenceText.h"
#include "verify/mill/VerifySetupPlayer.h"

class CSolidPlayer : public CVerifyPlayer {
 public:
  static constexpr const char* kHeaderFile = "PREVIEW.RVP";
  static constexpr const char* kProjectFile = "TESTPREV.PRJ";

  // Why the last reset failed.
  enum class Failure { kNone, kHeader, kEngineMissing, kViewNotOpened, kToolRefused };

  // dataFolder: where the header file is written and the project file read.
  explicit CSolidPlayer(std::filesystem::path dataFolder);
  // Closes the solid view and frees the engine.
  ~CSolidPlayer() override;

  int SetPosition(const double point[3], int mask) override;
  int FeedMove(const double point[3], int mask) override;
  int RapidMove(const double point[3], int mask) override;
  int Arc(const double end[3], const double centreOffset[3], int mask, int plane, int direction) override;
  int ToolRecord(int tool, int secondTool, int shape, double diameter, double length, double cornerRadius,
                 double tipAngle) override;
  int DataRecord(int, const std::uint8_t*, unsigned) override { return 1; }
  // Writes the header, opens a new solid view for the window's client size
  // and sends the player's tool. 0 on failure (see LastFailure); the player is
  // ready either way, its lines then go nowhere.
  int Reset(CVerifyWindow* window) override;
  // Has the engine draw into the window while the window paints.
  int Paint() override;
  int Reserved() override { return 1; }
  VerifySetupPlayer& GetPlayerSetup() override { return setup_; }

  Failure LastFailure() const { return failure_; }
  const std::filesystem::path& DataFolder() const { return dataFolder_; }
  // The header file's text for the settings.
  static std::string HeaderText(const VerifySettings& settings);

 private:
  int Send(const char* line);
  int SendArc(int plane, int direction, const double centre[3], const double end[3]);
  static void OnInvalidate(void* host, int x, int y, int width, int height);
  static void OnPaint(void* host, const std::uint32_t* pixels, int width, int height, int stride);

  std::filesystem::path dataFolder_;
  VerifySetupSolid setup_;
  PreviewWindow surface_{};
  GeneralNumberWriter moveNumbers_[3];  // a move's X, Y and Z
  SequenceText sequenceText_;           // of the move lines
  Failure failure_ = Failure::kNone;
};
