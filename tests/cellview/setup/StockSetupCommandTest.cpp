// The stock set-up and the 3D verifier's set-up run from Zormill's menus with the 3D window open: what the
// dialogs write is what the window's work cell is built from, and Cancel leaves the cell alone.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "cellview/scene/CellTags.h"
#include "cellview/setup/CDlgSetup3dVerifier.h"
#include "cellview/setup/CDlgSetupSmallClamps.h"
#include "cellview/setup/CDlgSetupVise.h"
#include "cellview/setup/StockSetupDialogs.h"
#include "cellview/window/CCNC3DFrame.h"
#include "platform/Profile.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "sim3d/engine/WyObjectData.h"
#include "tests/cellview/window/CellWindowRig.h"

namespace {

template <class T = QWidget>
T* Ctl(QWidget& dialog, int id)
{
    T* control = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

class StockSetupCommand : public CellWindowFixture {
protected:
    void TearDown() override
    {
        SetupDialogShowModal() = [](QDialog& d) { return d.exec(); };
        CellWindowFixture::TearDown();
    }
    std::string Ini(const char* section, const char* key) const { return rig->ReadProgramIni(section, key); }
};

TEST_F(StockSetupCommand, ChoosingADualAxisViseRebuildsTheCellWithIt)
{
    Install();
    Setting("Graphic", "ViseType", "0");
    Start();
    ASSERT_TRUE(Frame());
    ASSERT_FALSE(Part(celltag::kJawA));
    std::vector<std::string> seen;
    SetupDialogShowModal() = [&](QDialog& d) {
        d.show();
        if (auto* clamps = qobject_cast<CDlgSetupSmallClamps*>(&d)) {
            seen.push_back("clamps");
            // The preview stands on the table's own cell beside the 3D window's.
            EXPECT_TRUE(clamps->Preview());
            QComboBox* types = Ctl<QComboBox>(d, 1009);
            types->setCurrentIndex(2);
            emit types->activated(2);
            return d.result();
        }
        seen.push_back("vise");
        Ctl<QLineEdit>(d, 1011)->setText("1");
        Ctl<QPushButton>(d, 1)->click();
        return d.result();
    };
    ASSERT_TRUE(frame->Commands().Execute(cmd::StockAndVise));
    EXPECT_EQ(seen, (std::vector<std::string>{"clamps", "vise"}));
    EXPECT_EQ(Ini("Graphic", "ViseType"), "2");
    EXPECT_EQ(Ini("Graphic", "ViseX"), "25.4");
    // The work cell was built again: the pneumatic vise's jaws are in it.
    EXPECT_TRUE(Part(celltag::kJawA));
    EXPECT_TRUE(Part(celltag::kWorkpiece));

    // Cancel writes nothing and builds nothing.
    gfx::Clump* vise = Part(celltag::kVise);
    SetupDialogShowModal() = [](QDialog& d) {
        d.show();
        Ctl<QPushButton>(d, 2)->click();
        return d.result();
    };
    ASSERT_TRUE(frame->Commands().Execute(cmd::StockAndVise));
    EXPECT_EQ(Ini("Graphic", "ViseType"), "2");
    EXPECT_EQ(Part(celltag::kVise), vise);
}

TEST_F(StockSetupCommand, TheVerifiersSetUpMakesTheWorkpieceACuttableMeshOfItsMaterial)
{
    Install();
    Setting("Verify", "Verify3D", "0");  // a plain block, as set up by hand
    Start();
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Part(celltag::kWorkpiece));
    SetupDialogShowModal() = [](QDialog& d) {
        d.show();
        Ctl<QCheckBox>(d, CDlgSetup3dVerifier::kShowVerifier)->click();
        Ctl<QComboBox>(d, CDlgSetup3dVerifier::kMaterialList)->setCurrentIndex(3);
        Ctl<QPushButton>(d, 1)->click();
        return d.result();
    };
    ASSERT_TRUE(frame->Commands().Execute(cmd::Verify3DSetup));
    EXPECT_EQ(Ini("Verify", "Verify3D"), "1");
    EXPECT_EQ(Ini("Verify", "Color"), "6345465");
    gfx::Clump* workpiece = Part(celltag::kWorkpiece);
    ASSERT_TRUE(workpiece);
    // 3 x 2 inches in cells of 0.02 inch: 150 x 100 vertices on the top alone.
    EXPECT_GT(workpiece->vertexCount(), 150 * 100);
    EXPECT_EQ(workpiece->polygon(1).color.b, 96.0f / 255.0f);
}

TEST_F(StockSetupCommand, TheVerifiersStockButtonOpensTheStockSetUpWhereTheMachineHasOne)
{
    struct Case {
        ProgramId program;
        bool offered;
    };
    for (const Case c : {Case{ProgramId::Zormill, true}, Case{ProgramId::Pelrouter, true}, Case{ProgramId::Zorlathe, false},
                         Case{ProgramId::Kavlathe, false}}) {
        SCOPED_TRACE(int(c.program));
        Install(c.program);
        Start();
        ASSERT_TRUE(Frame());
        std::vector<std::string> seen;
        SetupDialogShowModal() = [&seen](QDialog& d) {
            d.show();
            if (qobject_cast<CDlgSetup3dVerifier*>(&d)) {
                seen.push_back("verifier");
                // A lathe has no stock set-up to open: the button must not promise one.
                QPushButton* stock = Ctl<QPushButton>(d, CDlgSetup3dVerifier::kStockButton);
                seen.push_back(stock->isEnabled() ? "button" : "no button");
                if (stock->isEnabled()) stock->click();
                Ctl<QPushButton>(d, 2)->click();
                return d.result();
            }
            seen.push_back("stock");
            Ctl<QPushButton>(d, 2)->click();
            return d.result();
        };
        ASSERT_TRUE(frame->Commands().Execute(cmd::Verify3DSetup));
        const std::vector<std::string> expected =
            c.offered ? std::vector<std::string>{"verifier", "button", "stock"}
                      : std::vector<std::string>{"verifier", "no button"};
        EXPECT_EQ(seen, expected);
        TearDown();
    }
}

}  // namespace
