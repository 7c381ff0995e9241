// The lathes' verification as a new user meets it: Zorlathe and Kavlathe started on the build tree's installation
// at their first start, with nothing written by hand; the turning sample opened from the user's samples folder and
// verified (the question answered with its defaults). The verification window comes up clear of the floating
// operator panel and Machine Info of the lathe layout (not over Cycle Start), and shows the profile worked out by
// hand from the program in the stock a first start places.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QScreen>
#include <QThread>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/ControlProgramMain.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "core/testing/RecordingOperator.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "tests/support/TurnProfile.h"
#include "tests/support/XDisplayApp.h"
#include "verify/ui/CTurnVerifyFrame.h"
#include "verify/ui/CTurnVerifyView.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("latheverify_tests"));

bool PumpFor(const std::function<bool()>& condition, int seconds) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > seconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

QRect FrameRect(const CDockFloat& bar) {
  return bar.FloatingFrame() ? bar.FloatingFrame()->frameGeometry() : QRect();
}

class LatheVerifyFirstStart : public ::testing::TestWithParam<ProgramId> {
 protected:
  void SetUp() override {
    ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;
    char pattern[] = "/tmp/latheverify-XXXXXX";
    root_ = mkdtemp(pattern);
    env_.programFolder = std::filesystem::path(WKAV_BINARY_DIR) / "apps";
    env_.roots.commonFiles = std::filesystem::path(WKAV_BINARY_DIR) / "share";
    env_.roots.userData = root_ / "data";
    env_.roots.userDocuments = root_ / "docs";
    env_.roots.commonData = root_ / "common-data";
    env_.roots.commonDocuments = root_ / "common-docs";
    env_.runtimeFolder = root_ / "run";
    std::filesystem::create_directories(env_.runtimeFolder);
    env_.installOperator = false;
    SetOperator(&op_);
    RegisterProgramParts();
  }
  void TearDown() override {
    if (app_ && IsRunInProgress()) {
      StopRun(app_->Control()->Context());
      PumpFor([] { return !IsRunInProgress() && !DocumentInUse(); }, 60);
    }
    if (app_) app_->ExitInstance();
    app_.reset();
    SetOperator(nullptr);
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }

  std::filesystem::path root_;
  ShellEnvironment env_;
  RecordingOperator op_;
  std::unique_ptr<CWKAV32App> app_;
};

TEST_P(LatheVerifyFirstStart, TheTurningSampleIsDrawnClearOfThePanel) {
  app_ = std::make_unique<CWKAV32App>(ProgramBuildOf(GetParam()), env_);
  app_->connectionChoice = [] { return int(kCtlInitSimulate); };
  ASSERT_TRUE(app_->InitApplication());
  // Before the start: a first start's notice is answered like every other box.
  std::vector<std::string> boxes;
  app_->Operator()->SetMessageBoxAnswerer([&boxes](const MessageBoxRequest& box) {
    boxes.push_back(box.text);
    return DefaultAnswer(box);
  });
  ASSERT_TRUE(app_->InitInstance({"-MT"}));
  app_->FinishStartupWork();  // the 3D cell, loaded once the window is shown
  SetOperator(app_->Operator());
  CMainFrame* frame = app_->MainFrame();
  frame->setGeometry(frame->screen()->availableGeometry());
  frame->runStartAnswer = [](RunStartChoice&) { return true; };
  QCoreApplication::processEvents();

  const auto path = app_->DocumentsFolder() / "Samples" / "lathe-turn.nc";
  CMDIOwnerDrawChildWnd* window = frame->OpenDocumentFile(path);
  ASSERT_NE(window, nullptr);
  frame->Client()->setActiveSubWindow(window);
  frame->Commands().UpdateAll();
  boxes.clear();
  ASSERT_TRUE(frame->Commands().Execute(cmd::Verify));
  auto* bar = dynamic_cast<CTurnVerifyFrame*>(frame->DockingBar(CMainFrame::Docking::Verify));
  ASSERT_NE(bar, nullptr);
  CTurnVerifyView* view = bar->View();
  ASSERT_NE(view, nullptr);
  TurnPlayback& playback = view->Playback();
  ASSERT_TRUE(PumpFor(
      [&playback] {
        return !IsRunInProgress() && !DocumentInUse() && !playback.RestartQueued() && !playback.Replaying();
      },
      120));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Normal Program Stop"}));

  // Where it came up: clear of the bottom row's floating bars.
  ASSERT_TRUE(bar->IsBarVisible());
  const QRect shown = bar->IsDocked() ? QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()) : FrameRect(*bar);
  for (CMainFrame::Docking which : {CMainFrame::Docking::Panel, CMainFrame::Docking::Info}) {
    const CDockFloat* other = frame->DockingBar(which);
    if (other && !other->IsDocked() && other->IsBarVisible()) {
      EXPECT_FALSE(shown.intersects(FrameRect(*other))) << "over bar " << static_cast<int>(which);
    }
  }

  // What it shows: the profile of the program, in the first start's stock.
  QCoreApplication::processEvents();
  const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const TurnProfile profile(
      [&picture](int x, int y) {
        if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return ColourRef{0xFFFFFFFF};
        const QRgb p = picture.pixel(x, y);
        return static_cast<ColourRef>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
      },
      picture.width(), picture.height(), playback.Player()->Settings(), TurnColours::stock.load());
  double width = 0;
  playback.Player()->Viewport()->GetSize(&width, nullptr);
  const double tolerance = 3 * width / picture.width();
  for (const TurnSampleProfile& sample : TurnSampleProfiles()) {
    if (std::string(sample.program) != "lathe-turn.nc") continue;
    for (const TurnSampleCheck& check : sample.checks) {
      std::string text;
      EXPECT_TRUE(TurnProfile::Match(profile.Runs(check.z, -1), check.runs, tolerance, text))
          << "at Z" << check.z << ": " << text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothLathes, LatheVerifyFirstStart,
                         ::testing::Values(ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const auto& info) { return info.param == ProgramId::Zorlathe ? "zorlathe" : "kavlathe"; });

}  // namespace
