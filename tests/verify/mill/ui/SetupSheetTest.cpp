// The verification set-up sheet on its own: dragging and the bars, the zoom buttons and "All", which changes ask
// for a replay, and the stock page's limits.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <cstdlib>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <filesystem>
#include <functional>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/testing/RecordingOperator.h"
#include "platform/Profile.h"
#include "tests/support/QtTestMain.h"
#include "verify/mill/qt/CCenterLinePlayer.h"
#include "verify/mill/ui/CDlgVerSetup.h"
#include "verify/mill/ui/CPropVerOptions.h"
#include "verify/mill/ui/CPropVerStock.h"
#include "verify/mill/ui/CPropVerView.h"
#include "verify/mill/ui/CVerPreviewButton.h"

namespace {

namespace fs = std::filesystem;

// Drives the set-up sheet without a real modal loop. Run puts a lambda in the sheet's static
// ShowModal hook and calls DoModal, so each test's lambda gets a shown sheet, works its pages and
// returns the dialog result. The assertions then read the sheet's settings copies, its replay
// answer, or the message boxes caught by the recording operator. The hook, the operator and the
// machine context are global, so TearDown puts them back before the next test. Each test's INI
// file lives in its own temporary folder.
class SetupSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/versetup-XXXXXX";
    folder = mkdtemp(pattern);
    SetOperator(&op);
  }
  void TearDown() override {
    // Gives back the blocking exec(); otherwise a later test in the process would run the last
    // lambda installed here.
    CDlgVerSetup::ShowModal() = [](CDlgVerSetup& sheet) { return sheet.exec(); };
    SetMachineContext(nullptr);
    SetOperator(nullptr);
    fs::remove_all(folder);
  }
  // Shows the sheet on the page and lets the test act on it; the sheet's result.
  int Run(CDlgVerSetup& sheet, int page, std::function<int(CDlgVerSetup&)> act) {
    // The action is captured by value because the hook stays installed after Run has returned.
    CDlgVerSetup::ShowModal() = [act](CDlgVerSetup& s) {
      s.show();
      // Lets the pending show and layout events run first, so that the action meets widgets with
      // their final sizes; the fit test measures the preview's width.
      QCoreApplication::processEvents();
      return act(s);
    };
    return sheet.DoModal(page);
  }
  // Returns the sheet's own result, not a fixed Accepted: if accept() refuses the input, the
  // result is still Rejected and the caller's expectation fails.
  static int Ok(CDlgVerSetup& s) {
    s.accept();
    return s.result();
  }

  fs::path folder;
  RecordingOperator op;
};

TEST_F(SetupSheet, DraggingTurnsAndTiltsAndTheBarsFollow) {
  CDlgVerSetup sheet(folder / "ZORMILL.INI", 0);
  // Close enough to the end of the range for a turn of 5 to wrap: 356 + 5 = 361, which becomes 1.
  sheet.SettingsCopy().viewTheta = 356;
  sheet.SettingsCopy().viewPhi = 60;
  Run(sheet, 0, [](CDlgVerSetup& s) {
    CPropVerView* page = s.ViewPage();
    page->RotateBy(10, 10);  // right and down: a turn of 5, a tilt 5 lower
    EXPECT_EQ(s.SettingsCopy().viewTheta, 1) << "past 359 it wraps";
    EXPECT_EQ(s.SettingsCopy().viewPhi, 55);
    // The tilt bar runs opposite to the angle, showing 180 - viewPhi: a tilt of 55 stands at 125,
    // and the held 180 below stands at 0.
    EXPECT_EQ(page->TiltBar()->value(), 125);
    EXPECT_EQ(page->RotationBar()->value(), 1);
    page->RotateBy(-3, -500);  // -1 (truncated toward zero), tilt held at 180
    EXPECT_EQ(s.SettingsCopy().viewTheta, 0);
    EXPECT_EQ(s.SettingsCopy().viewPhi, 180);
    EXPECT_EQ(page->TiltBar()->value(), 0);
    // The bars move the view too: a page step of the tilt bar.
    page->TiltBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The page step takes the bar from 0 to 10, so the tilt becomes 180 - 10 = 170.
    EXPECT_EQ(s.SettingsCopy().viewPhi, 170);
    return int(QDialog::Rejected);
  });
}

TEST_F(SetupSheet, ZoomButtonsStopAtTheirLimitsAndAllFitsTheStock) {
  CDlgVerSetup sheet(folder / "ZORMILL.INI", 0);
  int beeps = 0;
  Run(sheet, 0, [&beeps](CDlgVerSetup& s) {
    CPropVerView* page = s.ViewPage();
    page->beep = [&beeps] { ++beeps; };
    // Already beyond the upper limit, so zooming in must beep and leave the value alone, while
    // zooming out still works and divides by 1.1.
    s.SettingsCopy().viewScaleRelative = 10001;
    page->ZoomBy(true);
    EXPECT_EQ(s.SettingsCopy().viewScaleRelative, 10001);
    page->ZoomBy(false);
    EXPECT_NEAR(s.SettingsCopy().viewScaleRelative, 10001 / 1.1, 1e-6);
    s.SettingsCopy().viewScaleRelative = 0.00009;
    page->ZoomBy(false);
    // One beep for each refused step, at the top and at the bottom; the permitted step between
    // them makes none.
    EXPECT_EQ(beeps, 2);
    // From the top, "All" gives the stock's length nine tenths of the preview.
    s.SettingsCopy().viewScaleRelative = 0.3;
    page->Preset(0, 0);
    page->FitAll();
    const auto a = CCenterLinePlayer::StockCorner(s.SettingsCopy(), 2), b = CCenterLinePlayer::StockCorner(s.SettingsCopy(), 0);
    const int span = page->Preview()->Player()->WindowPosition(b.data()).x() -
                     page->Preview()->Player()->WindowPosition(a.data()).x();
    // The two corners are rounded to whole pixels, hence the tolerance of 2.
    EXPECT_NEAR(span, 0.9 * page->Preview()->width(), 2);
    // A stock showing no width keeps its zoom.
    s.SettingsCopy().stockDim = {0, 0, 1};
    const double before = s.SettingsCopy().viewScaleRelative;
    page->FitAll();
    EXPECT_EQ(s.SettingsCopy().viewScaleRelative, before);
    return int(QDialog::Rejected);
  });
}

TEST_F(SetupSheet, WhichChangesAskForAReplay) {
  struct Case {
    const char* what;
    int page;
    std::function<void(CDlgVerSetup&)> change;
    bool replay;
  } cases[] = {
      {"nothing", 0, [](CDlgVerSetup&) {}, false},
      {"show tool", 2, [](CDlgVerSetup& s) { s.OptionsPage()->findChild<QCheckBox*>("1142")->click(); }, false},
      {"show rapids", 2, [](CDlgVerSetup& s) { s.OptionsPage()->findChild<QCheckBox*>("1145")->click(); }, false},
      {"solid auto-refresh", 2, [](CDlgVerSetup& s) { s.OptionsPage()->findChild<QCheckBox*>("1143")->click(); }, true},
      {"a preset view", 0, [](CDlgVerSetup& s) { s.ViewPage()->Preset(90, 0); }, true},
      {"the stock page shown", 1, [](CDlgVerSetup&) {}, true},
  };
  for (const Case& c : cases) {
    // A fresh sheet for each case, so a replay asked for by one change can't carry over into the
    // next.
    CDlgVerSetup sheet(folder / "ZORMILL.INI", 0);
    // Read before the click, so the check is for a toggle and holds whichever way the INI sets the
    // box.
    const bool showTool = sheet.CLineCopy().showTool, showRapid = sheet.CLineCopy().showRapid;
    EXPECT_EQ(Run(sheet, c.page, [&c](CDlgVerSetup& s) {
                c.change(s);
                return Ok(s);
              }),
              QDialog::Accepted)
        << c.what;
    EXPECT_EQ(sheet.ReplayNeeded(), c.replay) << c.what;
    // These two cases expect no replay, which a click that did nothing would also give; the
    // changed flag proves that the click arrived.
    if (std::string(c.what) == "show tool") {
      EXPECT_NE(sheet.CLineCopy().showTool, showTool);
    } else if (std::string(c.what) == "show rapids") {
      EXPECT_NE(sheet.CLineCopy().showRapid, showRapid);
    }
  }
  CDlgVerSetup cancelled(folder / "ZORMILL.INI", 0);
  Run(cancelled, 0, [](CDlgVerSetup& s) {
    s.ViewPage()->Preset(90, 0);
    return int(QDialog::Rejected);
  });
  // The same preset asks for a replay when accepted, so it is the Cancel that suppresses it.
  EXPECT_FALSE(cancelled.ReplayNeeded());
}

TEST_F(SetupSheet, StockSizesAreCheckedAgainstTheFixturesLimits) {
  // Written before any sheet is built. The vise type, 2, is also the digit that ends the two limit
  // keys, and the 6 expected below is the first number of StockDimMax2.
  plat::Profile(folder / "ZORMILL.INI").WriteString("Graphic", "ViseType", "2");
  plat::Profile(folder / "ZORMILL.INI").WriteString("Graphic", "StockDimMax2", "6,4,3");
  plat::Profile(folder / "ZORMILL.INI").WriteString("Graphic", "SpacerDimMax2", "6,4,1");
  MachineContext context;
  SetMachineContext(&context);
  for (const bool metric : {false, true}) {
    context.units = metric ? 1 : 0;
    CDlgVerSetup sheet(folder / "ZORMILL.INI", 1);
    EXPECT_EQ(Run(sheet, 1, [](CDlgVerSetup& s) {
                CPropVerStock* page = s.StockPage();
                // With the machine cell the sizes come from its dialogs: their fields take no typing and look it,
                // on the dialog's face where an editable field is white, and say where the sizes are set.
                for (const char* id : {"1134", "1135", "1136", "1140"}) {
                  const QLineEdit* size = page->findChild<QLineEdit*>(id);
                  EXPECT_TRUE(size->isReadOnly()) << id;
                  EXPECT_EQ(size->palette().color(QPalette::Base), size->palette().color(QPalette::Window)) << id;
                  EXPECT_TRUE(size->toolTip().contains("Stock & Vise")) << id;
                }
                // Only the inch pass takes the picture, and it does so before the oversized length
                // is typed in.
                if (const char* shots = std::getenv("WKAV_SCREENSHOTS"); shots && GetMachineContext()->units.load() == 0) {
                  QDir().mkpath(shots);
                  s.grab().save(QString::fromLocal8Bit(shots) + "/dialog-verify-settings-stock.png");
                }
                const QLineEdit* origin = page->findChild<QLineEdit*>("1137");
                EXPECT_FALSE(origin->isReadOnly());
                // Guards against a page that greys every field, which the loop above would not
                // notice.
                EXPECT_NE(origin->palette().color(QPalette::Base), page->findChild<QLineEdit*>("1134")->palette().color(QPalette::Base));
                // Holds in both passes: the limit is kept in inches, and only the field and the
                // message change units (6 x 25.4 = 152.4 mm).
                EXPECT_DOUBLE_EQ(page->StockLimit()[0], 6);
                // Read-only blocks the user's typing but not setText, so the limit check can still
                // be reached.
                page->findChild<QLineEdit*>("1134")->setText(
                    GetMachineContext()->units.load() == 1 ? "177.8" : "7");  // 7 inches
                s.accept();
                EXPECT_TRUE(s.isVisible()) << "the sheet stays";
                return int(QDialog::Rejected);
              }),
              QDialog::Rejected);
    ASSERT_FALSE(op.Boxes().empty());
    // The operator keeps the boxes of both passes, so the newest one is compared.
    EXPECT_EQ(op.Boxes().back().text, metric ? "The maximum stock length is 152.4 mm." : "The maximum stock length is 6 inch.");
  }
  // Without the machine cell the limit is 20 "scene" units.
  CDlgVerSetup plain(folder / "ZORMILL.INI", 0);
  Run(plain, 1, [](CDlgVerSetup& s) {
    // About 787.4, far above the 6 of the vise, although the same INI file still holds the vise's
    // limits.
    EXPECT_DOUBLE_EQ(s.StockPage()->StockLimit()[0], 20 / 0.0254);
    EXPECT_FALSE(s.StockPage()->findChild<QLineEdit*>("1134")->isReadOnly());
    return int(QDialog::Rejected);
  });
}

TEST_F(SetupSheet, ATooShortStockIsRaisedToTheSmallest) {
  CDlgVerSetup sheet(folder / "ZORMILL.INI", 0);
  EXPECT_EQ(Run(sheet, 1, [](CDlgVerSetup& s) {
              // Unlike a size over the maximum, one under the minimum doesn't hold the sheet open:
              // 0.01 is accepted and stored as 0.1.
              s.StockPage()->findChild<QLineEdit*>("1135")->setText("0.01");
              return Ok(s);
            }),
            QDialog::Accepted);
  EXPECT_DOUBLE_EQ(sheet.SettingsCopy().stockDim[1], 0.1);
}

}  // namespace
