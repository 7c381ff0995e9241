// The router's stock-and-clamps dialog driven through its controls on Qt's offscreen platform, with no preview:
// picks that select a place or show where clamps go, the view buttons, what OK writes and that Cancel and the
// car jig write nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cellview/setup/CDlgSetupRouterClamps.h"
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

class RouterDialog : public StockSetupFixture {
protected:
    void SetUp() override
    {
        Prepare("routerdialog", "TVR.INI",
                "[Graphic]\nViseX=50.8\nViseY=50.8\nStockDimMax0=20,20,4\nSpacerDimMax0=20,20,2\n"
                "[StepClamps]\nClamp30Show=1\n[GripClamps]\nClamp2Show=1\n[Verify]\nStockDim=3,2,0.75\n");
        env.cellBase = "PELROUTER";
        env.family = visesetup::ViseFamily::Router;
        env.smallClamps = false;
        before = Ini();
    }

    std::string before;
};

TEST_F(RouterDialog, APickOnABlueMarkSelectsItsPlaceAndOneOnTheTableSaysWhereClampsGo)
{
    CDlgSetupRouterClamps dialog(env, 0);
    dialog.show();
    EXPECT_EQ(dialog.Selected(), -1);
    EXPECT_EQ(SetupControl<QComboBox>(dialog, 1513)->count(), 50);
    EXPECT_FALSE(SetupControl<QCheckBox>(dialog, 1435)->isEnabled());
    // The control's notice names the mark by its tag even when the part under the cursor is not known.
    dialog.OnPicked(112, nullptr);
    EXPECT_EQ(dialog.Selected(), 11);
    dialog.OnPicked(109, dialog.Scene().Mark(8));
    EXPECT_EQ(dialog.Selected(), 8);
    EXPECT_EQ(SetupControl<QComboBox>(dialog, 1513)->currentText(), "#9");
    EXPECT_TRUE(SetupControl<QCheckBox>(dialog, 1435)->isEnabled());
    // A pick on a clamp's part walks up to its place.
    dialog.OnPicked(3, dialog.Scene().PlaceModel(29));
    EXPECT_EQ(dialog.Selected(), 29);
    EXPECT_TRUE(SetupControl<QCheckBox>(dialog, 1435)->isChecked());
    dialog.OnPicked(150, dialog.Scene().Table()->findTagged(150));
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, "The clamp can't be mounted here.\nThe mounting's places are blue round marks on the table.");
    EXPECT_EQ(dialog.Selected(), 29);
}

TEST_F(RouterDialog, TheViewButtonsSwitchTheModeAndEscEndsIt)
{
    CDlgSetupRouterClamps dialog(env, 0);
    dialog.show();
    SetupControl<QToolButton>(dialog, 1505)->click();
    EXPECT_EQ(dialog.ViewMode(), 4);
    EXPECT_TRUE(SetupControl<QToolButton>(dialog, 1505)->isChecked());
    SetupControl<QToolButton>(dialog, 1508)->click();
    EXPECT_EQ(dialog.ViewMode(), 10);
    EXPECT_FALSE(SetupControl<QToolButton>(dialog, 1505)->isChecked());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.ViewMode(), 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(SetupControl<QToolButton>(dialog, 1510)->isChecked());
}

// The fields hold what is typed within their ranges without a word: the notes beside them say what they take.
TEST_F(RouterDialog, NotesSayWhereTheStockMayStandAndHowFarAStudShifts)
{
    CDlgSetupRouterClamps dialog(env, 0);
    dialog.show();
    auto noteWith = [&dialog](const QString& start) {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().startsWith(start)) return label->text();
        return QString();
    };
    // A 3 x 2 inch stock: the corner from 0 to 23.88 - 3 along X and 0 to 31.88 - 2 along Y.
    EXPECT_EQ(noteWith("X from"), "X from 0.00 to 20.88 inch, Y from 0.00 to 29.88 inch");
    // 20 x 20 turned by 45 degrees is wider than the table: no range, and the note says so.
    const std::pair<int, const char*> edits[] = {{1484, "20"}, {1485, "20"}, {1453, "45"}};
    for (const auto& e : edits) {
        QLineEdit* edit = SetupControl<QLineEdit>(dialog, e.first);
        edit->setText(e.second);
        emit edit->editingFinished();
    }
    EXPECT_EQ(noteWith("X from"), "");
    EXPECT_NE(noteWith("The stock does not fit on the table at this angle"), "");

    EXPECT_NE(noteWith("Double-click a blue mark"), "");
    dialog.OnPicked(101, nullptr);
    EXPECT_NE(noteWith("Check \"In Use\""), "");
    dialog.OnPicked(3, dialog.Scene().PlaceModel(29));
    const routerclamps::StepPlace& place = dialog.Scene().steps[29];
    EXPECT_EQ(noteWith("The stud may shift"),
              QString::asprintf("The stud may shift from 0 to %.2f inch along the clamp's slot.", place.slotEnd - place.slotStart));
    EXPECT_GT(place.slotEnd, place.slotStart);
}

TEST_F(RouterDialog, OkWritesOnlyThePlacesInUseAndCancelNothing)
{
    {
        CDlgSetupRouterClamps dialog(env, 0);
        dialog.show();
        dialog.OnPicked(3, dialog.Scene().PlaceModel(29));
        SetupControl<QCheckBox>(dialog, 1435)->click();  // place 30 out of use
        dialog.reject();
    }
    EXPECT_EQ(Ini(), before);

    CDlgSetupRouterClamps dialog(env, 0);
    dialog.show();
    dialog.OnPicked(3, dialog.Scene().PlaceModel(29));
    SetupControl<QCheckBox>(dialog, 1435)->click();
    // Place 1 stands just before the stock's left end: turned to face it, the clamp's nose rests on it.
    dialog.OnPicked(101, dialog.Scene().Mark(0));
    SetupControl<QCheckBox>(dialog, 1435)->click();
    QLineEdit* angle = SetupControl<QLineEdit>(dialog, 1441);
    angle->setText("270");
    emit angle->editingFinished();
    SetupControl<QPushButton>(dialog, 1)->click();
    EXPECT_TRUE(op.Boxes().empty()) << op.Boxes()[0].text;
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(written, 1);
    const plat::Profile ini(env.programIni);
    EXPECT_EQ(ini.GetString("StepClamps", "Clamp30Show"), "");
    EXPECT_EQ(ini.GetInt("StepClamps", "Clamp1Show", 0), 1);
    EXPECT_EQ(ini.GetInt("StepClamps", "Clamp1IsClosed", 0), 1);
    EXPECT_EQ(ini.GetInt("GripClamps", "Clamp2Show", 0), 1);
    EXPECT_EQ(ini.GetInt("Graphic", "ViseType", -1), 0);
}

TEST_F(RouterDialog, TheCarJigEndsTheDialogForTheViseDialogWritingNothing)
{
    std::vector<std::string> seen;
    SetupDialogShowModal() = [&](QDialog& d) {
        d.show();
        seen.push_back(d.metaObject()->className());
        if (auto* clamps = qobject_cast<CDlgSetupRouterClamps*>(&d)) {
            QComboBox* list = SetupControl<QComboBox>(*clamps, 1009);
            list->setCurrentIndex(2);
            emit list->activated(2);
            return clamps->result();
        }
        d.reject();
        return d.result();
    };
    EXPECT_FALSE(RunStockSetupDialogs(env, nullptr));
    EXPECT_EQ(seen, (std::vector<std::string>{"CDlgSetupRouterClamps", "CDlgSetupVise"}));
    EXPECT_EQ(Ini(), before);
}

}  // namespace
