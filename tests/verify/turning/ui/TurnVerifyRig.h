#pragma once
// Zorlathe or Kavlathe started in simulation as a new user, with the lathe samples' travel and tools (resources/
// samples/lathe.ini) written into the program INI and the verification's stock the one a first start places, and
// the lathes' verification window on show, floating at a size where a pixel is small against the profile's
// figures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "platform/Profile.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/CDlgRunStart.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"
#include "tests/support/TurnProfile.h"
#include "tests/verify/VerifyProgramFixture.h"
#include "verify/install/InstallVerifyWindow.h"
#include "verify/mill/ui/CVerifyFrame.h"
#include "verify/turning/ui/CDlgTurnVerSetup.h"
#include "verify/turning/ui/CTurnVerifyFrame.h"
#include "verify/turning/ui/CTurnVerifyView.h"

namespace turnrig {

namespace fs = std::filesystem;

inline const fs::path kSamples = fs::path(WKAV_SOURCE_DIR) / "resources/samples";

struct TurnVerifyRig : VerifyProgramFixture {
  struct Setting {
    const char* section;
    const char* key;
    const char* value;
  };
  void Start(ProgramId program = ProgramId::Zorlathe, std::vector<Setting> more = {}) {
    TestApplication();
    InstallVerifyWindow();
    rig = std::make_unique<ShellRig>(program, 1);
    for (const Setting& s : more) rig->WriteProgramIni(s.section, s.key, s.value);
    // The samples' machine: their travel, tools and tool in use; the stock is a first start's. Drawn at the
    // fastest speed.
    const plat::Profile samples(kSamples / "lathe.ini");
    rig->WriteProgramIni("Verify", "UpdateSpeed", "100");
    // Their tools (the turret sample changes tools by hand: the samples' turret is not switched on here).
    rig->WriteProgramIni("LatheTools", "Count", samples.GetString("LatheTools", "Count"));
    for (const char* tool : {"LatheTool01", "LatheTool02", "LatheTool03", "LatheTool04"})
      for (const char* key : {"Name", "Desc", "Station", "RadiusComp", "Shape", "Outline"})
        rig->WriteProgramIni(tool, key, samples.GetString(tool, key));
    for (const char* axis : {"Axis0", "Axis1"})
      for (const char* key : {"ID", "HomeNegDir", "Stroke", "SoftLimNeg", "SoftLimPos"})
        rig->WriteProgramIni(axis, key, samples.GetString(axis, key));
    // The turning tool in use, which cuts what the samples' profiles are worked out for.
    rig->WriteProgramIni("Settings", "Current Tool", samples.GetString("Settings", "Current Tool"));
    ASSERT_NO_FATAL_FAILURE(StartProgram(QSize(1280, 1024)));
    verifyFrame = frame->findChild<CTurnVerifyFrame*>();
    ASSERT_NE(verifyFrame, nullptr);
    view = verifyFrame->View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Large());
  }
  void TearDown() override {
    CDlgTurnVerSetup::ShowModal() = [](CDlgTurnVerSetup& sheet) { return sheet.exec(); };
    VerifyProgramFixture::TearDown();
  }
  // Replays asked for are done and every record is drawn.
  bool Settled() {
    TurnPlayback& p = view->Playback();
    return PumpUntil([&p] { return !p.RestartQueued() && !p.Replaying(); });
  }
  bool Open(const std::string& name, const std::string& text = {}) {
    const fs::path copy = rig->root / name;
    if (text.empty())
      fs::copy_file(kSamples / name, copy, fs::copy_options::overwrite_existing);
    else
      std::ofstream(copy) << text;
    return frame->OpenDocumentFile(copy) != nullptr && Large();
  }
  // The command, with the operator going on (Cycle Start) wherever the program waits for a tool by hand.
  bool RunCommand(int command) {
    if (!frame->Commands().Execute(command)) return false;
    MachineContext* context = app->Control()->Context();
    return PumpUntil([this, context] {
             if (IsRunInProgress() && (context->flags.load() & kFlagPaused)) frame->Commands().Execute(cmd::RunContinue);
             return !IsRunInProgress() && !DocumentInUse();
           }) &&
           Settled();
  }
  // The window floating at a size where a pixel is small against the profile's figures (the frame's screen
  // layout places it anew when a document opens).
  bool Large() {
    verifyFrame->PlaceFloating(QRect(100, 100, 820, 660), true);
    QCoreApplication::processEvents();
    return view->width() > 800 && Settled();
  }
  bool VerifySample(const std::string& name) { return Open(name) && RunCommand(cmd::Verify); }
  QImage Shown() {
    QCoreApplication::processEvents();
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The profile of what the window shows, on the settings the window draws with.
  TurnProfile Profile(const QImage& shown) {
    return TurnProfile(
        [shown](int x, int y) {
          if (x < 0 || y < 0 || x >= shown.width() || y >= shown.height()) return ColourRef{0xFFFFFFFF};
          const QRgb p = shown.pixel(x, y);
          return static_cast<ColourRef>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
        },
        shown.width(), shown.height(), view->Playback().Player()->Settings(), TurnColours::stock.load());
  }
  // Each check of a sample against what the window shows, within three pixels.
  void CheckSample(const TurnSampleProfile& sample) {
    const QImage shown = Shown();
    const TurnProfile profile = Profile(shown);
    double width = 0;
    view->Playback().Player()->Viewport()->GetSize(&width, nullptr);
    const double tolerance = 3 * width / shown.width();
    for (const TurnSampleCheck& check : sample.checks)
      for (int side : {1, -1}) {
        RadiusRuns runs = profile.Runs(check.z, side);
        if (check.first && runs.size() > 1) runs.resize(1);
        std::string text;
        EXPECT_TRUE(TurnProfile::Match(runs, check.runs, tolerance, text))
            << sample.program << " at Z" << check.z << (side > 0 ? " above" : " below") << " the axis: " << text;
      }
    if (::testing::Test::HasFailure())
        shown.save(QString("/tmp/turn-verify-%1-%2.png").arg(sample.program).arg(QCoreApplication::applicationPid()));
  }

  CTurnVerifyFrame* verifyFrame = nullptr;
  CTurnVerifyView* view = nullptr;
};

}  // namespace turnrig
