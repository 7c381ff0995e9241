// The Kavmill's stock-and-step-clamps dialog driven through its controls on Qt's offscreen platform, with no
// preview: the places and their controls, what OK writes and in which order, that Cancel and a change of fixture
// write nothing, and that a stock the table leaves no room for is refused and said so while edited.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cellview/setup/CDlgSetupClamps.h"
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

class KitDialog : public StockSetupFixture {
protected:
    void SetUp() override
    {
        Prepare("kitsetup", "KAVMILL.INI",
                "[Graphic]\nStockDimMax0=12,8,4\nSpacerDimMax0=12,8,2\n[Verify]\n"
                "StockDim=3,2,0.75\n");
        env.cellBase = "KAVMILL";
        env.family = visesetup::ViseFamily::Kavmill;
        env.smallClamps = false;
        before = Ini();
    }
    // The keys of the file in their order (sections as "[name]").
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        std::istringstream in(Ini());
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) keys.push_back(line[0] == '[' ? line : line.substr(0, line.find('=')));
        return keys;
    }
    void Ok(CDlgSetupClamps& dialog) { SetupControl<QPushButton>(dialog, 1)->click(); }

    std::string before;
};

TEST_F(KitDialog, APlacesControlsShowItsSetAndAreLiveOnlyWhenItIsInUse)
{
    CDlgSetupClamps dialog(env);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Setup Stock and Step Clamps");
    EXPECT_EQ(SetupControl<QComboBox>(dialog, 1009)->currentText(), "Step Clamps");
    EXPECT_EQ(SetupControl<QComboBox>(dialog, 1009)->count(), 5);
    EXPECT_TRUE(SetupControl<QRadioButton>(dialog, 1429)->isChecked());
    EXPECT_FALSE(SetupControl<QComboBox>(dialog, 1436)->isEnabled());
    EXPECT_TRUE(SetupControl<QCheckBox>(dialog, 1454)->isChecked());

    // The right front place starts at the table's far end.
    SetupControl<QRadioButton>(dialog, 1434)->click();
    EXPECT_EQ(dialog.SelectedPlace(), 5);
    EXPECT_EQ(SetupControl<QLineEdit>(dialog, 1438)->text(), QString::asprintf("%.2f", 495 / 25.4));
    SetupControl<QCheckBox>(dialog, 1435)->click();
    EXPECT_TRUE(dialog.Scene().sets[5].inUse);
    EXPECT_NE(dialog.Scene().SetModel(5), nullptr);
    EXPECT_TRUE(SetupControl<QComboBox>(dialog, 1436)->isEnabled());
    // A larger block stands the clamp higher: the stud that fits is named.
    SetupControl<QComboBox>(dialog, 1437)->setCurrentIndex(2);
    EXPECT_EQ(dialog.Scene().sets[5].blockSize, 2);
    EXPECT_TRUE(SetupControl<QLabel>(dialog, 1482)->text().endsWith(" in"));
    EXPECT_NE(SetupControl<QLabel>(dialog, 1482)->text(), "0.00 in");
    // The angle is held to its range and the field says so.
    SetupControl<QLineEdit>(dialog, 1441)->setText("120");
    EXPECT_EQ(SetupControl<QLineEdit>(dialog, 1441)->text(), "90.00");
}

TEST_F(KitDialog, OkWritesTheKitsKeysInTheirOrderAndOnlyThem)
{
    CDlgSetupClamps dialog(env);
    dialog.show();
    // No set in use: the question; No keeps the dialog open and writes nothing.
    op.QueueAnswer(AnswerNo);
    Ok(dialog);
    EXPECT_EQ(Ini(), before);
    EXPECT_EQ(written, 0);
    op.QueueAnswer(AnswerYes);
    Ok(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(written, 1);
    std::vector<std::string> expected = {"[Graphic]", "StockDimMax0", "SpacerDimMax0", "ViseType", "ViseX", "ViseY",
                "ViseAngle"};
    for (const char* what : {"Show", "Angle", "Shift", "Pos", "Clamp", "Block", "IsClosed"})
        for (int n = 1; n <= 6; ++n) expected.push_back("Clamp" + std::to_string(n) + what);
    for (const char* key : {"[Verify]", "StockDim", "SpacerDim"}) expected.push_back(key);
    EXPECT_EQ(Keys(), expected);
    const plat::Profile ini(env.programIni);
    EXPECT_EQ(ini.GetInt("Graphic", "Clamp2Pos", 0), 495);
    EXPECT_EQ(ini.GetInt("Graphic", "Clamp1Block", 0), 1);
}

TEST_F(KitDialog, ASetOnTheStockIsRefusedAndOneThatHoldsItIsSaved)
{
    CDlgSetupClamps dialog(env);
    dialog.show();
    SetupControl<QLineEdit>(dialog, 1451)->setText(QString::number(150 / 25.4, 'f', 4));
    SetupControl<QRadioButton>(dialog, 1431)->click();
    SetupControl<QCheckBox>(dialog, 1435)->click();
    SetupControl<QLineEdit>(dialog, 1438)->setText(QString::number(190 / 25.4, 'f', 4));
    Ok(dialog);
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text,
              "The left middle clamp is impacting the workpiece or spacer.\nReposition the clamp in order to save.");
    EXPECT_EQ(Ini(), before);

    // Left of the stock, facing it.
    SetupControl<QLineEdit>(dialog, 1438)->setText(QString::number(115 / 25.4, 'f', 4));
    Ok(dialog);
    EXPECT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const plat::Profile ini(env.programIni);
    EXPECT_EQ(ini.GetInt("Graphic", "Clamp3Show", 0), 1);
    EXPECT_EQ(ini.GetInt("Graphic", "Clamp3IsClosed", 0), 1);
    EXPECT_NEAR(ini.GetDouble("Graphic", "Clamp3Pos", 0), 115, 0.01);
}

TEST_F(KitDialog, AStockTheTableLeavesNoRoomForIsSaidWhileEditedAndRefusedOnOk)
{
    CDlgSetupClamps dialog(env);
    dialog.show();
    SetupControl<QLineEdit>(dialog, 1485)->setText("7");
    emit SetupControl<QLineEdit>(dialog, 1485)->editingFinished();
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text().startsWith("The stock does not fit on the table"); }));
    Ok(dialog);
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text,
              "The currently defined stock cannot be used with this step clamp.\nThe maximum dimensions of the stock "
              "that can be used with this step clamp are\n12 x 8 x 4 inch.\nResize the stock in order to save.");
    EXPECT_EQ(Ini(), before);
}

TEST_F(KitDialog, CancelAndAnotherFixtureWriteNothing)
{
    {
        CDlgSetupClamps dialog(env);
        dialog.show();
        SetupControl<QCheckBox>(dialog, 1435)->click();
        dialog.reject();
    }
    EXPECT_EQ(Ini(), before);
    // Choosing a vise in the list ends the dialog for the vise dialog of that type.
    std::vector<std::string> seen;
    SetupDialogShowModal() = [&](QDialog& d) {
        d.show();
        seen.push_back(d.metaObject()->className());
        if (auto* kit = qobject_cast<CDlgSetupClamps*>(&d)) {
            QComboBox* list = SetupControl<QComboBox>(*kit, 1009);
            list->setCurrentIndex(4);
            emit list->activated(4);
            return kit->result();
        }
        d.reject();
        return d.result();
    };
    EXPECT_FALSE(RunStockSetupDialogs(env, nullptr));
    EXPECT_EQ(seen, (std::vector<std::string>{"CDlgSetupClamps", "CDlgSetupVise"}));
    EXPECT_EQ(Ini(), before);
    EXPECT_EQ(written, 0);
}

}  // namespace
