// The verification window in a control program started in simulation, with the solid engine of the build tree:
// a sample verified from the Program menu ends with the window showing the solid that solidpng draws of it; the
// player switch, stop redraw, reset, the set-up sheet, and a program without its engine.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <fstream>

#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/CDlgRunStart.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"
#include "tests/verify/VerifyProgramFixture.h"
#include "verify/install/InstallVerifyWindow.h"
#include "verify/mill/SolidEngine.h"
#include "verify/mill/qt/DrawRecording.h"
#include "verify/mill/ui/CDlgVerSetup.h"
#include "verify/mill/ui/CPropVerView.h"
#include "verify/mill/ui/CVerifyFrame.h"
#include "verify/mill/ui/CVerifyView.h"
#include "verify/mill/ui/CVerifyViewParent.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(WKAV_SOURCE_DIR) / "resources/samples";

// The share of pixels that differ by more than a little in any channel.
double Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 1;
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  long n = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) {
      const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
      if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 || std::abs(qBlue(p) - qBlue(q)) > 8)
        ++n;
    }
  return static_cast<double>(n) / (x.width() * x.height());
}

long Count(const QImage& picture, QRgb colour) {
  long n = 0;
  const QImage x = picture.convertToFormat(QImage::Format_RGB32);
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) n += (x.pixel(col, row) & 0xffffff) == (colour & 0xffffff);
  return n;
}

class VerifyWindow : public VerifyProgramFixture {
 protected:
  void Start(bool withEngine = true, const std::string& playerType = "1", ProgramId program = ProgramId::Zormill) {
    TestApplication();
    InstallVerifyWindow();
    SolidEngine::SetLibraryPath(withEngine ? WKAV_PREVIEW_LIBRARY : "/nonexistent/libpreview.so");
    rig = std::make_unique<ShellRig>(program, 1);
    const std::string title = ProgramBuildOf(program).Title(1);
    fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/TESTPREV.PRJ",
                  rig->env.roots.commonFiles / "Korvanta" / title / "AppData" / "TESTPREV.PRJ");
    // The island sample's machine (its stock is a new machine's); the fastest playback.
    rig->WriteProgramIni("Offsets", "Offset1", "0.0625");
    rig->WriteProgramIni("Verify", "SpeedIndex", "12");
    rig->WriteProgramIni("Verify", "PlayerType", playerType);
    ASSERT_NO_FATAL_FAILURE(StartProgram(QSize(1024, 768)));
    verifyFrame = frame->findChild<CVerifyFrame*>();
    if (program != ProgramId::Zormill) return;
    ASSERT_NE(verifyFrame, nullptr);
    view = verifyFrame->View();
    ASSERT_NE(view, nullptr);
    verifyFrame->ShowBar(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Settled());
  }
  void TearDown() override {
    CDlgVerSetup::ShowModal() = [](CDlgVerSetup& sheet) { return sheet.exec(); };
    SolidEngine::SetLibraryPath("");
    VerifyProgramFixture::TearDown();
  }
  // Replays asked for are done and every record is drawn.
  bool Settled() {
    return PumpUntil([this] { return !view->ReplayQueued() && !view->IsVerifyDataPending(); });
  }
  bool VerifySample(const std::string& name) {
    const fs::path copy = rig->root / name;
    fs::copy_file(kSamples / name, copy, fs::copy_options::overwrite_existing);
    if (!frame->OpenDocumentFile(copy)) return false;
    if (!frame->Commands().Execute(cmd::Verify)) return false;
    return PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }) && Settled();
  }
  QImage Shown() {
    QCoreApplication::processEvents();
    QImage picture = view->grab().toImage();
    // Without the progress strip along the top.
    return picture.copy(0, 2, picture.width(), picture.height() - 2);
  }

  CVerifyFrame* verifyFrame = nullptr;
  CVerifyView* view = nullptr;
};

TEST_F(VerifyWindow, AVerifiedSampleShowsTheSolidThatSolidpngDraws) {
  Start();
  EXPECT_EQ(verifyFrame->objectName(), "59402");
  EXPECT_EQ(verifyFrame->windowTitle(), "Verify");
  ASSERT_TRUE(VerifySample("island.nc"));
  EXPECT_EQ(view->ActivePlayerType(), CVerifyView::kSolid);
  EXPECT_GT(view->Recorder()->GetLength(), 0);
  const QImage shown = Shown();

  // The same program cut by the PNG tool (a process of its own) into a picture of the window's size, on the
  // program's settings (its machine, tool library and stock).
  const fs::path png = rig->root / "island-solid.png";
  const std::string command = std::string("'") + WKAV_SOLIDPNG + "' --settings '" +
                              (rig->DataFolder() / "ZORMILL.INI").string() + "' --size " +
                              std::to_string(view->width()) + "x" + std::to_string(view->height()) + " '" +
                              (kSamples / "island.nc").string() + "' '" + png.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const QImage drawn(QString::fromStdString(png.string()));
  ASSERT_FALSE(drawn.isNull());
  const QImage expected = drawn.copy(0, 2, drawn.width(), drawn.height() - 2);
  EXPECT_LT(Differing(shown, expected), 0.01);
  if (HasFailure()) {
    // Kept for a look, under names of this process.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    shown.save("/tmp/verify-window-shown-" + pid + ".png");
    expected.save("/tmp/verify-window-expected-" + pid + ".png");
  }
  EXPECT_TRUE(boxes.empty() || boxes.back() == "Normal Program Stop");
}

TEST_F(VerifyWindow, PlayerSwitchStopRedrawAndReset) {
  Start();
  ASSERT_TRUE(VerifySample("island.nc"));
  const long length = view->Recorder()->GetLength();

  // The centre line: its feed pen's colour on the window.
  ASSERT_TRUE(frame->Commands().Execute(cmd::VerifyCenterline));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(view->ActivePlayerType(), CVerifyView::kCenterLine);
  EXPECT_GT(Count(Shown(), qRgb(0, 200, 200)), 100);
  frame->Commands().UpdateAll();
  EXPECT_TRUE(frame->Commands().State(cmd::VerifyZoomIn).enabled);
  EXPECT_TRUE(frame->Commands().State(cmd::VerifyCenterline).checked);

  // Stop Redraw right after a replay began: the playback stands at the recording's end.
  ASSERT_TRUE(frame->Commands().Execute(cmd::VerifySolid));
  ASSERT_TRUE(PumpUntil([this] { return !view->ReplayQueued(); }));
  frame->Commands().UpdateAll();
  EXPECT_FALSE(frame->Commands().State(cmd::VerifyZoomIn).enabled) << "no zoom with the solid";
  view->Redraw(false);
  EXPECT_EQ(view->PlaybackPosition(), length);
  EXPECT_FALSE(view->IsVerifyDataPending());

  // Reset: an empty recording and an uncut stock.
  ASSERT_TRUE(frame->Commands().Execute(cmd::VerifyReset));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(view->Recorder()->GetLength(), 0);
  const QImage blank = Shown();
  EXPECT_EQ(Count(blank, qRgb(230, 192, 104)), 0) << "no cut surface left";
}

TEST_F(VerifyWindow, TheRunStartDialogAndTheViewMenuLeadHere) {
  Start();
  // "Verify Settings..." of the run-start dialog opens the set-up sheet.
  frame->runStartAnswer = nullptr;
  int sheets = 0;
  CDlgVerSetup::ShowModal() = [&sheets](CDlgVerSetup&) {
    ++sheets;
    return int(QDialog::Rejected);
  };
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<CDlgRunStart*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>("1092")->click();
    dialog->reject();
  });
  const fs::path copy = rig->root / "island.nc";
  fs::copy_file(kSamples / "island.nc", copy);
  ASSERT_TRUE(frame->OpenDocumentFile(copy));
  frame->Commands().Execute(cmd::VerifyDialog);
  EXPECT_EQ(sheets, 1);
  // The View menu's Verify Window hides and shows it.
  ASSERT_TRUE(verifyFrame->IsBarVisible());
  ASSERT_TRUE(frame->Commands().Execute(cmd::ViewVerify));
  EXPECT_FALSE(verifyFrame->IsBarVisible());
  ASSERT_TRUE(frame->Commands().Execute(cmd::ViewVerify));
  EXPECT_TRUE(verifyFrame->IsBarVisible());
}

TEST_F(VerifyWindow, TheLathesHaveNone) {
  Start(true, "1", ProgramId::Zorlathe);
  EXPECT_EQ(verifyFrame, nullptr);
  EXPECT_EQ(CVerifyView::Current(), nullptr);
}

TEST_F(VerifyWindow, TheSetupSheetsChangesReplayAndCancelChangesNothing) {
  Start();
  ASSERT_TRUE(VerifySample("island.nc"));
  int replays = 0;
  QObject::connect(view, &CVerifyView::replayed, [&replays] { ++replays; });

  CDlgVerSetup::ShowModal() = [](CDlgVerSetup& sheet) {
    sheet.ViewPage()->Preset(0, 0);
    return int(QDialog::Rejected);
  };
  EXPECT_TRUE(frame->Commands().Execute(cmd::VerifySettings));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(replays, 0);
  EXPECT_EQ(rig->ReadProgramIni("Verify", "ViewPhi"), "60") << "the window's own settings";
  EXPECT_EQ(view->Settings().viewPhi, 60);

  CDlgVerSetup::ShowModal() = [](CDlgVerSetup& sheet) {
    sheet.ViewPage()->Preset(0, 0);
    sheet.accept();
    return sheet.result();
  };
  EXPECT_TRUE(frame->Commands().Execute(cmd::VerifySettings));
  ASSERT_TRUE(Settled());
  EXPECT_GE(replays, 1);
  EXPECT_EQ(view->Settings().viewPhi, 0);
  EXPECT_EQ(rig->ReadProgramIni("Verify", "ViewPhi"), "0");
}

TEST_F(VerifyWindow, WithoutItsEngineTheWindowShowsTheCentreLineOnce) {
  Start(false);
  EXPECT_EQ(view->ActivePlayerType(), CVerifyView::kCenterLine);
  const auto engineMessages = [this] {
    return std::count(boxes.begin(), boxes.end(), "Error loading PREVIEW.DLL.\nYou may need to reinstall the software.");
  };
  EXPECT_EQ(engineMessages(), 1);
  ASSERT_TRUE(VerifySample("island.nc"));
  EXPECT_GT(Count(Shown(), qRgb(0, 200, 200)), 100) << "the moves are drawn";
  // Asked for again, the solid fails again, without a second message.
  ASSERT_TRUE(frame->Commands().Execute(cmd::VerifySolid));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(view->ActivePlayerType(), CVerifyView::kCenterLine);
  EXPECT_EQ(engineMessages(), 1);
  // Closing the main window keeps the window's settings.
  ASSERT_TRUE(frame->Commands().Execute(cmd::VerifySlower));
  frame->close();
  EXPECT_EQ(rig->ReadProgramIni("Verify", "SpeedIndex"), "11");
  EXPECT_EQ(rig->ReadProgramIni("Verify", "PlayerType"), "1") << "the stored choice stays";
}

}  // namespace

namespace {

// What a user sees: every button of the window's bar has a picture and a name as its tip; with
// WKAV_SCREENSHOTS naming a folder the window (in the main window at 1024 x 768) and the set-up sheet's
// pages are written there.
TEST_F(VerifyWindow, LooksFinished) {
  Start();
  ASSERT_TRUE(VerifySample("island.nc"));
  QToolBar* bar = verifyFrame->ViewParent()->ButtonBar();
  int buttons = 0;
  for (QAction* action : bar->actions()) {
    if (action->isSeparator()) continue;
    ++buttons;
    EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    EXPECT_FALSE(action->toolTip().isEmpty());
    EXPECT_FALSE(action->statusTip().isEmpty()) << action->text().toStdString();
  }
  EXPECT_EQ(buttons, 14);
  const char* folder = std::getenv("WKAV_SCREENSHOTS");
  if (!folder) return;
  const QString out = QString::fromLocal8Bit(folder);
  frame->Commands().UpdateAll();
  // The main window with its floating windows where they stand on the screen.
  QImage screen = frame->grab().toImage();
  {
    QPainter painter(&screen);
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != frame && top->isVisible() && top->geometry().intersects(frame->geometry()))
        painter.drawPixmap(top->frameGeometry().topLeft() - frame->geometry().topLeft(), top->grab());
  }
  screen.save(out + "/verify-main-1024x768.png");
  QWidget* shown = verifyFrame->IsDocked() ? static_cast<QWidget*>(verifyFrame) : verifyFrame->window();
  if (!verifyFrame->IsDocked() && verifyFrame->FloatingFrame()) shown = verifyFrame->FloatingFrame();
  shown->grab().save(out + "/verify-window.png");
  CDlgVerSetup::ShowModal() = [out](CDlgVerSetup& sheet) {
    sheet.show();
    for (int page = 0; page < 3; ++page) {
      sheet.SetActivePage(page);
      QCoreApplication::processEvents();
      sheet.grab().save(out + QString("/verify-setup-%1.png").arg(page));
    }
    return int(QDialog::Rejected);
  };
  frame->Commands().Execute(cmd::VerifySettings);
}

}  // namespace
