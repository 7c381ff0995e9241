// The stock set-up's dialogs driven through their controls on Qt's offscreen platform, with no preview: the
// clamps dialog's texts held to their ranges and its checks on its own scene, the hand-over between the clamps and
// the vise dialogs, the vise dialog's lists and checks, and the 3D verifier's material table and threshold. Cancel
// writes nothing anywhere.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cellview/setup/CDlgSetup3dVerifier.h"
#include "cellview/setup/CDlgSetupSmallClamps.h"
#include "cellview/setup/CDlgSetupVise.h"
#include "cellview/setup/StockSetupDialogs.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/testing/RecordingOperator.h"
#include "gfx/ShapePath.h"
#include "platform/Profile.h"
#include "tests/cellview/setup/StockSetupFixture.h"
#include "tests/support/QtTestMain.h"

namespace {

namespace fs = std::filesystem;

QString Text(QWidget& dialog, int id) { return SetupControl<QLineEdit>(dialog, id)->text(); }

// Types into a field and leaves it, as the operator does.
void Type(QWidget& dialog, int id, const QString& text)
{
    QLineEdit* edit = SetupControl<QLineEdit>(dialog, id);
    edit->setText(text);
    emit edit->editingFinished();
}

void Choose(QWidget& dialog, int id, int index)
{
    QComboBox* list = SetupControl<QComboBox>(dialog, id);
    list->setCurrentIndex(index);
    emit list->activated(index);
}

class SetupDialogs : public StockSetupFixture {
protected:
    void SetUp() override
    {
        Prepare("cellsetup", "ZORMILL.INI",
                "[Graphic]\nStockDimMax0=6,4,1.5\nSpacerDimMax0=6,4,1\n[Verify]\n"
                "StockDim=3,2,0.75\n");
    }
    void Metric() { context.units.store(1); }

};

TEST_F(SetupDialogs, PartPositionTextsAreHeldToWhatTheStockLeavesOfTheTable)
{
    Metric();
    CDlgSetupSmallClamps dialog(env);
    dialog.show();
    // A 3 x 2 inch stock: X from 0 to 253.8 mm, Y within 9.6 mm of the middle.
    SetupControl<QLineEdit>(dialog, 1451)->setText("300");
    EXPECT_EQ(Text(dialog, 1451), "253.80");
    SetupControl<QLineEdit>(dialog, 1452)->setText("-20");
    EXPECT_EQ(Text(dialog, 1452), "-9.60");
    SetupControl<QLineEdit>(dialog, 1451)->setText("100");
    EXPECT_EQ(Text(dialog, 1451), "100");
    // A lone minus is a number on its way: nothing is rewritten.
    SetupControl<QLineEdit>(dialog, 1453)->setText("-");
    EXPECT_EQ(Text(dialog, 1453), "-");
    // Anything else rewrites all three from their limited values.
    SetupControl<QLineEdit>(dialog, 1453)->setText("abc");
    EXPECT_EQ(Text(dialog, 1451), "100.00");
    EXPECT_EQ(Text(dialog, 1452), "-9.60");
    EXPECT_EQ(Text(dialog, 1453), "0.00");
    EXPECT_EQ(dialog.Scene().partX, 100);

    // The stock turned across the slot has no room either side: Y is pinned at 0.
    SetupControl<QLineEdit>(dialog, 1453)->setText("90");
    EXPECT_EQ(Text(dialog, 1452), "0.00");
    // A longer stock takes the part back within the table.
    SetupControl<QLineEdit>(dialog, 1453)->setText("0");
    SetupControl<QLineEdit>(dialog, 1451)->setText("200");
    Type(dialog, 1484, "152.4");
    EXPECT_NEAR(dialog.Scene().partX, 330 - 152.4, 1e-9);
    EXPECT_EQ(Text(dialog, 1451), "177.60");
}

TEST_F(SetupDialogs, AClampPositionBeyondTheTableIsPlacedAtItsEnd)
{
    Metric();
    CDlgSetupSmallClamps dialog(env);
    dialog.show();
    EXPECT_TRUE(SetupControl<QRadioButton>(dialog, 1429)->isChecked());
    EXPECT_TRUE(SetupControl<QCheckBox>(dialog, 1454)->isChecked());
    EXPECT_FALSE(SetupControl(dialog, 1438)->isEnabled());  // not in use

    SetupControl<QRadioButton>(dialog, 1431)->setChecked(true);
    SetupControl<QCheckBox>(dialog, 1435)->setChecked(true);
    EXPECT_EQ(dialog.CurrentClamp(), 2);
    EXPECT_TRUE(dialog.Scene().ClampModel(2));
    EXPECT_TRUE(SetupControl(dialog, 1438)->isEnabled());
    SetupControl<QLineEdit>(dialog, 1438)->setText("400");
    EXPECT_EQ(Text(dialog, 1438), "330.00");
    EXPECT_EQ(dialog.Scene().clamps[2].position, 330);
    EXPECT_EQ(SetupControl<QScrollBar>(dialog, 1449)->value(), 330);
    SetupControl<QLineEdit>(dialog, 1441)->setText("-120");
    EXPECT_EQ(Text(dialog, 1441), "-90.00");
    SetupControl<QScrollBar>(dialog, 1450)->setValue(15);
    EXPECT_EQ(Text(dialog, 1441), "15.00");
    EXPECT_EQ(dialog.Scene().clamps[2].angle, 15);
}

TEST_F(SetupDialogs, OkChecksTheClampsOnTheDialogsSceneWithoutAPreview)
{
    CDlgSetupSmallClamps dialog(env);
    dialog.show();
    ASSERT_FALSE(dialog.Preview());
    ASSERT_TRUE(dialog.Scene().Table());
    const std::string before = Ini();

    // No clamp: the question, and No keeps the dialog open with nothing written.
    op.QueueAnswer(AnswerNo);
    SetupControl<QPushButton>(dialog, 1)->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Ini(), before);

    // The left rear clamp at 40 mm with the part's corner at 50 mm holds it.
    SetupControl<QLineEdit>(dialog, 1451)->setText(QString::number(50 / 25.4));
    SetupControl<QCheckBox>(dialog, 1435)->setChecked(true);
    SetupControl<QLineEdit>(dialog, 1438)->setText(QString::number(40 / 25.4));
    // A stock too tall for the clamp's reach is hit by its toe.
    Type(dialog, 1486, "1.5");
    SetupControl<QPushButton>(dialog, 1)->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], "The left rear clamp is impacting the workpiece or spacer.\nReposition the clamp in order to save.");
    EXPECT_EQ(Ini(), before);

    Type(dialog, 1486, "0.75");
    SetupControl<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(written, 1);
    const plat::Profile p(env.programIni);
    EXPECT_EQ(p.GetString("Graphic", "ViseType"), "0");
    EXPECT_NEAR(p.GetDouble("Graphic", "ViseX", 0), 50, 1e-3);
    EXPECT_EQ(p.GetString("Graphic", "Clamp1Show"), "1");
    EXPECT_EQ(p.GetString("Graphic", "Clamp1IsClosed"), "1");
    EXPECT_EQ(p.GetString("Verify", "StockDim"), "3,2,0.75");
}

TEST_F(SetupDialogs, TheVacuumTablesYesSavesAndNoChecksAtAllWhenTheyAreOff)
{
    {
        CDlgSetupSmallClamps dialog(env);
        dialog.show();
        op.QueueAnswer(AnswerYes);
        SetupControl<QPushButton>(dialog, 1)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(plat::Profile(env.programIni).GetString("Graphic", "Clamp1Show"), "0");
    }
    plat::Profile(env.programIni).WriteString("Graphic", "CheckStockVise", "0");
    CDlgSetupSmallClamps dialog(env);
    dialog.show();
    SetupControl<QLineEdit>(dialog, 1487)->setText("9");  // held to the spacer's limit of 1 inch
    SetupControl<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(plat::Profile(env.programIni).GetString("Verify", "SpacerDim"), "0,0,1");
}

TEST_F(SetupDialogs, DualAxisHandsTheSetUpToTheViseDialogAndCancelWritesNothing)
{
    const std::string before = Ini();
    std::vector<int> seen;
    SetupDialogShowModal() = [&](QDialog& d) {
        d.show();
        if (auto* clamps = qobject_cast<CDlgSetupSmallClamps*>(&d)) {
            seen.push_back(0);
            Choose(*clamps, 1009, 2);
            return clamps->result();
        }
        auto* vise = qobject_cast<CDlgSetupVise*>(&d);
        seen.push_back(vise->ViseType());
        // The pneumatic vises turn only 0 or 180 degrees and show their output, not the manual vise's parts.
        QComboBox* angles = SetupControl<QComboBox>(*vise, 1426);
        EXPECT_EQ(angles->count(), 2);
        EXPECT_TRUE(SetupControl(*vise, 1014)->isVisibleTo(vise));
        EXPECT_FALSE(SetupControl(*vise, 1017)->isVisibleTo(vise));
        EXPECT_FALSE(SetupControl(*vise, 1422)->isVisibleTo(vise));
        SetupControl<QPushButton>(*vise, 2)->click();
        return vise->result();
    };
    EXPECT_FALSE(RunStockSetupDialogs(env, nullptr));
    EXPECT_EQ(seen, (std::vector<int>{0, 2}));
    EXPECT_EQ(Ini(), before);
    EXPECT_EQ(written, 0);
}

TEST_F(SetupDialogs, TheViseDialogHandsBackToTheClampsAndOkEndsTheTurns)
{
    plat::Profile(env.programIni).WriteString("Graphic", "ViseType", "1");
    std::vector<int> seen;
    SetupDialogShowModal() = [&](QDialog& d) {
        d.show();
        if (auto* vise = qobject_cast<CDlgSetupVise*>(&d)) {
            seen.push_back(vise->ViseType());
            Choose(*vise, 1009, 0);
            return vise->result();
        }
        seen.push_back(0);
        op.QueueAnswer(AnswerYes);
        SetupControl<QPushButton>(d, 1)->click();
        return d.result();
    };
    EXPECT_TRUE(RunStockSetupDialogs(env, nullptr));
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
    EXPECT_EQ(plat::Profile(env.programIni).GetString("Graphic", "ViseType"), "0");
}

TEST_F(SetupDialogs, AProgramWithClampsOfItsOwnSetsUpOnlyItsVisesHere)
{
    env.smallClamps = false;
    int shown = 0;
    SetupDialogShowModal() = [&](QDialog& d) {
        ++shown;
        EXPECT_TRUE(qobject_cast<CDlgSetupVise*>(&d));
        d.show();
        Choose(d, 1009, 0);
        return d.result();
    };
    EXPECT_FALSE(RunStockSetupDialogs(env, nullptr));
    EXPECT_EQ(shown, 0);
    plat::Profile(env.programIni).WriteString("Graphic", "ViseType", "3");
    EXPECT_FALSE(RunStockSetupDialogs(env, nullptr));
    EXPECT_EQ(shown, 1);
}

TEST_F(SetupDialogs, AViseOpenedOverTheClampsSettingsStartsWhereItsStockLiesAsANewMachinesAndOkTakesIt)
{
    // A first start: the step clamps' settings. The manual vise starts where its stock's front left corner lies as
    // a new machine's does (1.901 inches along the table, 0.5 back), and its defaults are saved as they are.
    CDlgSetupVise dialog(env, 1);
    dialog.show();
    EXPECT_EQ(Text(dialog, 1011), "1.901");
    EXPECT_EQ(Text(dialog, 1010), "0.5009");
    SetupControl<QPushButton>(dialog, 1)->click();
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NEAR(plat::Profile(env.programIni).GetDouble("Graphic", "ViseX", 0), 48.286, 1e-3);
    EXPECT_EQ(plat::Profile(env.programIni).GetString("Graphic", "ViseType"), "1");

    // Its own place is kept; turned, the place follows into the new range; another vise chosen at 0 degrees goes
    // where its own stock lies as a new machine's, as far as its range lets it.
    CDlgSetupVise again(env, 1);
    again.show();
    EXPECT_EQ(Text(again, 1011), "1.901");
    Type(again, 1011, "10");
    QComboBox* angles = SetupControl<QComboBox>(again, 1426);
    angles->setCurrentText("90");
    emit angles->activated(angles->currentIndex());
    EXPECT_EQ(Text(again, 1011), "8.4");
    Choose(again, 1009, 2);
    EXPECT_EQ(angles->currentText(), "0");
    EXPECT_EQ(Text(again, 1011), "0") << "the dual axis vise's stops would stand left of its range";
    EXPECT_EQ(Text(again, 1010), "0.7056");
    Choose(again, 1009, 3);
    EXPECT_EQ(Text(again, 1011), "0.2042");
    EXPECT_EQ(Text(again, 1010), "0.1269");
    SetupControl<QPushButton>(again, 1)->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
}

TEST_F(SetupDialogs, TheManualViseChecksItsOffsetsAndHoldDownsBeforeItWrites)
{
    // The manual vise's own settings, with an X offset it cannot take.
    plat::Profile(env.programIni).WriteString("Graphic", "ViseType", "1");
    CDlgSetupVise dialog(env, 1);
    dialog.show();
    QComboBox* angles = SetupControl<QComboBox>(dialog, 1426);
    EXPECT_EQ(angles->count(), 4);
    EXPECT_EQ(angles->currentText(), "0");
    EXPECT_TRUE(SetupControl(dialog, 1017)->isVisibleTo(&dialog));
    EXPECT_FALSE(SetupControl(dialog, 1014)->isVisibleTo(&dialog));
    EXPECT_TRUE(SetupControl<QCheckBox>(dialog, 1424)->isChecked());  // Clamp5 and Clamp6 by default
    EXPECT_TRUE(SetupControl<QCheckBox>(dialog, 1421)->isChecked());
    EXPECT_FALSE(SetupControl<QCheckBox>(dialog, 1422)->isChecked());
    const std::string before = Ini();

    // X is 0 here, as the settings hold it: below the manual vise's 0.6 inch.
    EXPECT_EQ(Text(dialog, 1011), "0");
    SetupControl<QPushButton>(dialog, 1)->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "The X offset is out of range.\nPlease enter an offset between 0.6 and 10.4 inch.");
    Type(dialog, 1011, "2");
    SetupControl<QCheckBox>(dialog, 1421)->setChecked(false);
    SetupControl<QPushButton>(dialog, 1)->click();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], "The vise is not clamped.\nClamp the vise in order to save.");
    EXPECT_EQ(Ini(), before);

    SetupControl<QCheckBox>(dialog, 1421)->setChecked(true);
    angles->setCurrentText("180");
    SetupControl<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const plat::Profile p(env.programIni);
    EXPECT_EQ(p.GetString("Graphic", "ViseX"), "50.8");
    EXPECT_EQ(p.GetString("Graphic", "ViseAngle"), "180");
    EXPECT_EQ(p.GetString("Graphic", "ViseType"), "1");
    EXPECT_EQ(written, 1);
}

TEST_F(SetupDialogs, TheKavmillsManualViseHasItsPartOffsetAndHoldDownsToo)
{
    env.smallClamps = false;
    env.family = visesetup::ViseFamily::Kavmill;
    plat::Profile(env.programIni).WriteString("Graphic", "ViseType", "1");
    plat::Profile(env.programIni).WriteString("Graphic", "ViseX", "63.5");  // 2.5 inches, the start of its range
    CDlgSetupVise dialog(env, 1);
    dialog.show();
    for (int id : {1017, 1422, 1419, 1424, 1421}) EXPECT_TRUE(SetupControl(dialog, id)->isVisibleTo(&dialog)) << id;
    EXPECT_FALSE(SetupControl(dialog, 1014)->isVisibleTo(&dialog)) << "no output: the vise is closed by hand";
    const std::string before = Ini();

    // The part beyond half the stock's length and 0.9 inch, then no hold-down at all: each refused in its words.
    Type(dialog, 1017, "2.5");
    SetupControl<QPushButton>(dialog, 1)->click();
    SetupControl<QCheckBox>(dialog, 1424)->setChecked(false);
    SetupControl<QCheckBox>(dialog, 1421)->setChecked(false);
    Type(dialog, 1017, "-1");
    SetupControl<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "The part offset is out of range.\nPlease enter an offset between -2.4 and 2.4 inch.",
                           "The vise is not clamped.\nClamp the vise in order to save."}));
    EXPECT_EQ(Ini(), before);

    // Held on either side (left rear, right front): written as the cell builds them.
    SetupControl<QCheckBox>(dialog, 1422)->setChecked(true);
    SetupControl<QCheckBox>(dialog, 1421)->setChecked(true);
    SetupControl<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const plat::Profile p(env.programIni);
    EXPECT_EQ(p.GetString("Graphic", "PartOffset"), "-25.4");
    const std::vector<std::string> keys{p.GetString("Graphic", "Clamp1"), p.GetString("Graphic", "Clamp2"),
                                        p.GetString("Graphic", "Clamp5"), p.GetString("Graphic", "Clamp6")};
    EXPECT_EQ(keys, (std::vector<std::string>{"1", "0", "0", "1"}));
}

TEST_F(SetupDialogs, TheAngleListKeepsAHalfTurnWhenTheViseChanges)
{
    plat::Profile(env.programIni).WriteString("Graphic", "ViseType", "1");
    plat::Profile(env.programIni).WriteString("Graphic", "ViseAngle", "180");
    CDlgSetupVise dialog(env, 1);
    QComboBox* angles = SetupControl<QComboBox>(dialog, 1426);
    EXPECT_EQ(angles->currentText(), "180");
    Choose(dialog, 1009, 3);
    EXPECT_EQ(angles->count(), 2);
    EXPECT_EQ(angles->currentText(), "180");
    Choose(dialog, 1009, 1);
    angles->setCurrentText("90");
    Choose(dialog, 1009, 2);
    EXPECT_EQ(angles->currentText(), "0");
    Choose(dialog, 1014, 1);
    EXPECT_EQ(dialog.Settings().output, 2);
}

class VerifierSetup : public SetupDialogs {
protected:
    CDlgSetup3dVerifier::Environment Env()
    {
        CDlgSetup3dVerifier::Environment e;
        e.programIni = env.programIni;
        e.rebuildWorkpiece = [this] { ++rebuilt; };
        e.stockSettings = [this] { ++stockSettings; };
        e.pickColor = [](int) { return std::optional<int>(0x123456); };
        return e;
    }
    // Runs the dialog with the act done on it once it shows.
    int Run(CDlgSetup3dVerifier& dialog, std::function<void(CDlgSetup3dVerifier&)> act)
    {
        QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
        return dialog.Run();
    }
    int rebuilt = 0, stockSettings = 0;
};

TEST_F(VerifierSetup, EachMaterialGivesItsColourAndPlasticTheUsersOwn)
{
    struct Case {
        int material;
        int color;
    };
    const Case cases[] = {{0, 0xC0C0C0}, {1, 0x808080}, {2, 0xFF0000}, {3, 6345465}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        CDlgSetup3dVerifier dialog(Env());
        EXPECT_EQ(Run(dialog,
                      [&](CDlgSetup3dVerifier& d) {
                          SetupControl<QComboBox>(d, 1407)->setCurrentIndex(c.material);
                          EXPECT_TRUE(SetupControl(d, 1409)->isVisibleTo(&d));
                          EXPECT_FALSE(SetupControl(d, 1388)->isVisibleTo(&d));
                          SetupControl<QPushButton>(d, 1)->click();
                      }),
                  QDialog::Accepted);
        const plat::Profile p(env.programIni);
        EXPECT_EQ(p.GetInt("Verify", "Color", 0), c.color);
        EXPECT_EQ(p.GetInt("Verify", "Material", -1), c.material);
    }
    EXPECT_EQ(rebuilt, 4);

    // Steel, then plastic: the metal's grey has become the stored colour; "Edit Color..." picks another.
    CDlgSetup3dVerifier dialog(Env());
    Run(dialog, [&](CDlgSetup3dVerifier& d) {
        SetupControl<QComboBox>(d, 1407)->setCurrentIndex(1);
        SetupControl<QComboBox>(d, 1407)->setCurrentIndex(4);
        EXPECT_EQ(d.SwatchColor(), 0x808080);
        EXPECT_FALSE(SetupControl(d, 1409)->isVisibleTo(&d));
        SetupControl<QPushButton>(d, 1388)->click();
        EXPECT_EQ(d.SwatchColor(), 0x123456);
        SetupControl<QPushButton>(d, 1492)->click();
        SetupControl<QPushButton>(d, 1)->click();
    });
    EXPECT_EQ(plat::Profile(env.programIni).GetInt("Verify", "Color", 0), 0x123456);
    EXPECT_EQ(stockSettings, 1);
}

TEST_F(VerifierSetup, TheThresholdIsHeldInInchesAndRefusedOutsideItsLimits)
{
    Metric();
    CDlgSetup3dVerifier dialog(Env());
    EXPECT_TRUE(SetupControl(dialog, 1349)->isEnabled());  // a new machine's workpiece is the cuttable mesh
    EXPECT_EQ(SetupControl<QLabel>(dialog, 1012)->text(), "mm");
    Run(dialog, [&](CDlgSetup3dVerifier& d) {
        EXPECT_EQ(Text(d, 1349), "0.508");
        SetupControl<QCheckBox>(d, 1494)->click();
        EXPECT_FALSE(SetupControl(d, 1349)->isEnabled());
        EXPECT_FALSE(SetupControl(d, 1493)->isEnabled());
        SetupControl<QCheckBox>(d, 1494)->click();
        EXPECT_TRUE(SetupControl(d, 1349)->isEnabled());
        EXPECT_TRUE(SetupControl(d, 1493)->isEnabled());
        // 0.05 mm is below 0.004 inch (0.1016 mm).
        SetupControl<QLineEdit>(d, 1349)->setText("0.05");
        SetupControl<QPushButton>(d, 1)->click();
        EXPECT_TRUE(d.isVisible());
        SetupControl<QLineEdit>(d, 1349)->setText("1");
        SetupControl<QPushButton>(d, 1)->click();
    });
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0], "Please enter a number between 0.1016 and 2.54.\n\nField: Threshold");
    const plat::Profile p(env.programIni);
    EXPECT_NEAR(p.GetDouble("Verify", "PolygonSize", 0), 1 / 25.4, 1e-6);
    EXPECT_EQ(p.GetString("Verify", "Verify3D"), "1");
    EXPECT_EQ(rebuilt, 1);
}

TEST_F(VerifierSetup, CancelWritesNothingAndBuildsNothing)
{
    const std::string before = Ini();
    CDlgSetup3dVerifier dialog(Env());
    EXPECT_EQ(Run(dialog,
                  [&](CDlgSetup3dVerifier& d) {
                      SetupControl<QComboBox>(d, 1407)->setCurrentIndex(3);
                      SetupControl<QCheckBox>(d, 1494)->click();
                      SetupControl<QPushButton>(d, 2)->click();
                  }),
              QDialog::Rejected);
    EXPECT_EQ(Ini(), before);
    EXPECT_EQ(rebuilt, 0);
}

}  // namespace
