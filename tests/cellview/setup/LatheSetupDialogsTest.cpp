// The lathes' accessory and tailstock dialogs driven through their controls: the two outputs kept apart, the stock
// holder only for a manual chuck, nothing written before the shield warning is answered, and the tailstock's base
// and quill held within the travel left before the stock's end, moved in the cell as they change and put back by
// Cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cellview/setup/CDlgSetupACC.h"
#include "cellview/setup/CDlgSetupTailStock.h"
#include "cellview/setup/TailstockTravel.h"
#include "core/base/IOperator.h"
#include "core/testing/RecordingOperator.h"
#include "platform/Profile.h"
#include "tests/cellview/setup/StockSetupFixture.h"
#include "tests/support/QtTestMain.h"

namespace {

namespace fs = std::filesystem;

class LatheSetupDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        char pattern[] = "/tmp/lathesetup-XXXXXX";
        folder = mkdtemp(pattern);
        ini = folder / "ZORLATHE.INI";
        SetOperator(&op);
    }
    void TearDown() override
    {
        SetOperator(nullptr);
        fs::remove_all(folder);
    }
    void Write(const std::string& text) { std::ofstream(ini) << text; }
    std::string Ini() const { return SetupFileText(ini); }
    std::string Get(const char* section, const char* key) const
    {
        return plat::Profile(ini).GetString(section, key, "-");
    }

    fs::path folder, ini;
    RecordingOperator op;
};

// Whichever accessory was chosen last keeps its output; the other one moves to the free output.
TEST_F(LatheSetupDialogs, TheAccessoryChosenLastKeepsItsOutput)
{
    Write("[Graphic]\nShieldACC=1\nChuckACC=2\nChuckType=1\n[Settings]\nOptions=1\n");
    for (bool shieldLast : {true, false}) {
        CDlgSetupACC dialog(ini, 1, false, {});
        auto* shieldList = SetupControl<QComboBox>(dialog, CDlgSetupACC::kShieldList);
        auto* chuckList = SetupControl<QComboBox>(dialog, CDlgSetupACC::kChuckList);
        QComboBox* chosen = shieldLast ? shieldList : chuckList;
        QComboBox* other = shieldLast ? chuckList : shieldList;
        chosen->setCurrentIndex(shieldLast ? 1 : 0);
        emit chosen->activated(chosen->currentIndex());
        EXPECT_EQ(other->currentIndex(), 1 - chosen->currentIndex()) << "shield last " << shieldLast;
    }
}

TEST_F(LatheSetupDialogs, TheStockHolderIsOnlyOfferedForAManualChuck)
{
    Write("[Graphic]\nChuckType=0\nStockHolder=1\n");
    CDlgSetupACC dialog(ini, 1, false, {});
    auto* chuck = SetupControl<QCheckBox>(dialog, CDlgSetupACC::kChuckBox);
    auto* full = SetupControl<QRadioButton>(dialog, CDlgSetupACC::kHolderSecond);
    EXPECT_TRUE(full->isChecked());
    EXPECT_TRUE(full->isEnabled());
    EXPECT_FALSE(SetupControl<QComboBox>(dialog, CDlgSetupACC::kChuckList)->isEnabled());
    chuck->click();
    EXPECT_FALSE(full->isEnabled());
    EXPECT_TRUE(SetupControl<QComboBox>(dialog, CDlgSetupACC::kChuckList)->isEnabled());
    chuck->click();
    EXPECT_TRUE(full->isEnabled());
}

TEST_F(LatheSetupDialogs, RadioTextsAndThePlainEditionsChoices)
{
    Write("");
    CDlgSetupACC zor(ini, 1, false, {});
    EXPECT_EQ(SetupControl<QRadioButton>(zor, CDlgSetupACC::kHolderFirst)->text(), "Com&pact Stock Holder");
    EXPECT_EQ(SetupControl<QRadioButton>(zor, CDlgSetupACC::kHolderSecond)->text(), "&Full Size Stock Holder");
    CDlgSetupACC kav(ini, 1, true, {});
    EXPECT_EQ(SetupControl<QRadioButton>(kav, CDlgSetupACC::kHolderFirst)->text(), "&Manual Stock Holder");
    EXPECT_EQ(SetupControl<QRadioButton>(kav, CDlgSetupACC::kHolderSecond)->text(), "&5C Collet Stock Holder");
    // The plain program has no air chuck: only the shield opener is offered.
    CDlgSetupACC plain(ini, 0, false, {});
    plain.show();
    EXPECT_TRUE(SetupControl<QCheckBox>(plain, CDlgSetupACC::kShieldBox)->isVisible());
    EXPECT_FALSE(SetupControl<QCheckBox>(plain, CDlgSetupACC::kChuckBox)->isVisible());
    EXPECT_FALSE(SetupControl<QGroupBox>(plain, CDlgSetupACC::kHolderGroup)->isVisible());
}

TEST_F(LatheSetupDialogs, OkWithoutAChangeAsksNothingAndReportsNoChange)
{
    Write("[Graphic]\nShieldACC=1\nChuckACC=2\nChuckType=0\nStockHolder=0\n[Settings]\nOptions=1\n");
    CDlgSetupACC dialog(ini, 1, false, {});
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.Changed());
    EXPECT_TRUE(op.Boxes().empty());

    CDlgSetupACC holder(ini, 1, false, {});
    SetupControl<QRadioButton>(holder, CDlgSetupACC::kHolderSecond)->click();
    holder.accept();
    EXPECT_TRUE(holder.Changed());
    EXPECT_EQ(Get("Graphic", "StockHolder"), "1");
}

// Switching the shield opener restarts the program; a No keeps the dialog open and writes nothing, so that a
// Cancel afterwards leaves the settings as they were.
TEST_F(LatheSetupDialogs, TheShieldWarningIsAnsweredBeforeAnythingIsWritten)
{
    const std::string before = "[Graphic]\nShieldACC=1\nChuckACC=2\nChuckType=0\nStockHolder=0\n[Settings]\nOptions=0\n";
    Write(before);
    int restarts = 0;
    {
        CDlgSetupACC dialog(ini, 1, false, [&restarts] { ++restarts; });
        dialog.open();
        SetupControl<QCheckBox>(dialog, CDlgSetupACC::kShieldBox)->click();
        SetupControl<QCheckBox>(dialog, CDlgSetupACC::kChuckBox)->click();
        op.QueueAnswer(AnswerNo);
        dialog.accept();
        ASSERT_EQ(op.Boxes().size(), 1u);
        EXPECT_EQ(op.Boxes()[0].text.rfind("Warning: If you change the Shield Opener setting", 0), 0u);
        EXPECT_EQ(op.Boxes()[0].buttons, MsgButtons::YesNo);
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
        EXPECT_EQ(Ini(), before);
        EXPECT_EQ(restarts, 0);
    }
    CDlgSetupACC dialog(ini, 1, false, [&restarts] { ++restarts; });
    SetupControl<QCheckBox>(dialog, CDlgSetupACC::kShieldBox)->click();
    SetupControl<QCheckBox>(dialog, CDlgSetupACC::kChuckBox)->click();
    op.QueueAnswer(AnswerYes);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(dialog.Changed());  // the program starts again instead of rebuilding its cell
    EXPECT_EQ(Get("Settings", "Options"), "1");
    EXPECT_EQ(Get("Graphic", "ShieldType"), "1");
    EXPECT_EQ(Get("Graphic", "ChuckType"), "1");
    EXPECT_EQ(Get("Graphic", "ChuckACC"), "2");
    EXPECT_EQ(Get("Graphic", "ShieldACC"), "1");
}

TEST(TailstockTravelRules, LimitsOfBaseAndQuill)
{
    const TailstockRules zor = TailstockRules::ForLathe(false);
    const TailstockRules kav = TailstockRules::ForLathe(true);
    struct Case {
        const char* what;
        TailstockStep step;
        double value;
        bool text, scroll;
    };
    const Case cases[] = {
        {"quill beyond its stroke", LimitQuill(zor, 70, 100, 10, false), 50, true, true},
        {"quill beyond the travel", LimitQuill(zor, 40, 100, 80, false), 20, true, true},
        {"quill within", LimitQuill(zor, 30, 100, 10, false), 30, false, false},
        {"Kavlathe quill stroke", LimitQuill(kav, 70, 100, 10, false), 64, true, true},
        {"base beyond the travel", LimitBase(90, 100, 20, 95.0, false), 80, true, true},
        {"base beyond the carriage", LimitBase(60, 100, 0, 40.0, false), 40, true, true},
        {"base without a carriage limit", LimitBase(90, 200, 0, std::nullopt, false), 90, false, false},
        {"base within, text asked", LimitBase(10, 100, 20, 95.0, true), 10, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.step.value, c.value) << c.what;
        EXPECT_EQ(c.step.showText, c.text) << c.what;
        EXPECT_EQ(c.step.showScroll, c.scroll) << c.what;
    }
    // The stock from x = -0.3, 2 inches long: T stops 24 mm short of its end (116 mm on the Kavlathe), less 2 mm.
    EXPECT_EQ(TailstockTravel(zor, -0.3, 0.0508), -int(1000 * (-0.3 + 0.0508 - 0.024)) - 2);
    EXPECT_EQ(TailstockTravel(kav, -0.3, 0.0508), 363);
    // The base's origin stays 71.6 mm from the carriage's, where the cell no longer reports the carriage in it.
    EXPECT_EQ(TailstockBaseLimit(-0.1), 28);
    EXPECT_EQ(TailstockBaseLimit(0.07, 0.2), 58);  // a base standing back at 0.2
}

// A cell that records where the parts went.
struct MovedParts {
    std::map<int, double> at;
    TailstockCell Cell(double stockX, double carriageX)
    {
        return {[stockX, carriageX](int tag) -> std::optional<double> {
                    if (tag == 400) return stockX;
                    if (tag == 2) return carriageX;
                    return std::nullopt;
                },
                [this](int tag, double mm) { at[tag] = mm; },
                {}};
    }
};

TEST_F(LatheSetupDialogs, TailstockPartsFollowTheDialogAndCancelPutsThemBack)
{
    Write("[Graphic]\nTailStockBase=5\nTailStockSpindle=3\n[Verify]\nStockDim=2,1\n");
    MovedParts parts;
    // Stock origin at -0.3 m, 2 inches long: T = 271 mm; carriage at -0.2: base limit 128.
    CDlgSetupTailStock dialog(ini, false, false, parts.Cell(-0.3, -0.2));
    ASSERT_EQ(dialog.Travel(), 271);
    ASSERT_EQ(dialog.BaseLimit(), 128.0);
    auto* baseEdit = SetupControl<QLineEdit>(dialog, CDlgSetupTailStock::kBaseEdit);
    auto* quillEdit = SetupControl<QLineEdit>(dialog, CDlgSetupTailStock::kQuillEdit);
    auto* baseBar = SetupControl<QScrollBar>(dialog, CDlgSetupTailStock::kBaseBar);
    EXPECT_EQ(baseEdit->text(), "5.00");
    EXPECT_EQ(SetupControl<QLabel>(dialog, CDlgSetupTailStock::kBaseUnit)->text(), "mm");
    EXPECT_EQ(baseBar->maximum(), 271);

    baseEdit->setText("150");   // beyond the carriage's limit
    EXPECT_EQ(baseEdit->text(), "128.00");
    EXPECT_EQ(baseBar->value(), 128);
    EXPECT_DOUBLE_EQ(parts.at[61], 128);
    quillEdit->setText("70");   // beyond the quill's stroke
    EXPECT_EQ(quillEdit->text(), "50.00");
    EXPECT_DOUBLE_EQ(parts.at[65], 50);
    quillEdit->setText("1.2.3");   // not a length: the last good one comes back
    EXPECT_EQ(quillEdit->text(), "50.00");
    EXPECT_DOUBLE_EQ(dialog.Quill(), 50);
    baseBar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(baseEdit->text(), "118.00");
    EXPECT_DOUBLE_EQ(parts.at[61], 118);

    dialog.reject();
    EXPECT_DOUBLE_EQ(parts.at[61], 5);
    EXPECT_DOUBLE_EQ(parts.at[65], 3);
    EXPECT_EQ(Get("Graphic", "TailStockBase"), "5");

    CDlgSetupTailStock again(ini, false, false, parts.Cell(-0.3, -0.1));
    SetupControl<QLineEdit>(again, CDlgSetupTailStock::kQuillEdit)->setText("12.5");
    again.accept();
    EXPECT_EQ(Get("Graphic", "TailStockSpindle"), "12.5");
    EXPECT_EQ(Get("Graphic", "TailStockBase"), "5");
}

TEST_F(LatheSetupDialogs, TailstockInInchesAndTheKavlathesParts)
{
    Write("[Verify]\nStockDim=2,1\n");
    MovedParts parts;
    CDlgSetupTailStock inch(ini, false, true, parts.Cell(-0.3, -0.1));
    EXPECT_EQ(SetupControl<QLabel>(inch, CDlgSetupTailStock::kQuillUnit)->text(), "Inch");
    SetupControl<QLineEdit>(inch, CDlgSetupTailStock::kQuillEdit)->setText("1.5");
    EXPECT_NEAR(inch.Quill(), 38.1, 1e-4);
    EXPECT_NEAR(parts.at[65], 38.1, 1e-4);

    // The Kavlathe: base 70 and quill 76, a 64 mm quill, no base limit from the carriage.
    CDlgSetupTailStock kav(ini, true, false, parts.Cell(-0.5, 0.2));
    EXPECT_FALSE(kav.BaseLimit().has_value());
    EXPECT_EQ(kav.Travel(), -int(1000 * (-0.5 + 0.0508 - 0.116)) - 2);
    SetupControl<QLineEdit>(kav, CDlgSetupTailStock::kQuillEdit)->setText("70");
    EXPECT_DOUBLE_EQ(parts.at[76], 64);
    SetupControl<QLineEdit>(kav, CDlgSetupTailStock::kBaseEdit)->setText("300");
    EXPECT_DOUBLE_EQ(parts.at[70], 300);
    // Without a cell the values are kept all the same.
    CDlgSetupTailStock bare(ini, false, false, {});
    bare.SetTravel(100);
    SetupControl<QLineEdit>(bare, CDlgSetupTailStock::kQuillEdit)->setText("20");
    SetupControl<QLineEdit>(bare, CDlgSetupTailStock::kBaseEdit)->setText("90");
    EXPECT_DOUBLE_EQ(bare.Base(), 80);
    EXPECT_EQ(SetupControl<QLineEdit>(bare, CDlgSetupTailStock::kBaseEdit)->text(), "80.00");
    EXPECT_EQ(SetupControl<QScrollBar>(bare, CDlgSetupTailStock::kBaseBar)->value(), 80);
}

}  // namespace
