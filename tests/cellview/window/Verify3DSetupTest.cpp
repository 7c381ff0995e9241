// 3D Verify Setup shows what the cell's workpiece is built from, also where the program INI has none of its keys:
// the mills' cuttable mesh of aluminium, the lathes' plain stock of red plastic (the rings with the "Verify3D" a
// lathe's first start writes), and OK without a change leaves the workpiece as it was.
#include "tests/cellview/window/CellWindowRig.h"

#include "cellview/setup/CDlgSetup3dVerifier.h"
#include "cellview/setup/StockSetupDialogs.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"

#include <QComboBox>
#include <QPushButton>

#include <functional>
#include <string>

namespace {

struct Verify3DSetupShows : CellWindowFixture {
    void SetUp() override { showModal_ = SetupDialogShowModal(); }
    void TearDown() override
    {
        SetupDialogShowModal() = showModal_;
        CellWindowFixture::TearDown();
    }

    // The workpiece as the cell holds it: cut by the tool (the record names it to the cut) and its colour.
    struct Workpiece {
        bool cut = false;
        int color = -1;
    };
    Workpiece Built() const
    {
        Workpiece w;
        gfx::Clump* stock = Part(400);
        const sim3d::WyObjectData* record = sim3d::recordOf(MachineModelClump());
        if (!stock || !record || stock->polygonCount() == 0) return w;
        w.cut = record->linkedObject != 0;
        const gfx::Color c = stock->polygon(1).color;
        w.color = int(c.r * 255 + 0.5f) | int(c.g * 255 + 0.5f) << 8 | int(c.b * 255 + 0.5f) << 16;
        return w;
    }
    // What the dialog shows when it opens, then OK.
    struct Shown {
        bool cut = false;
        int color = -1;
        std::string material;
    };
    Shown OpenAndAccept(const std::string& picture)
    {
        Shown shown;
        SetupDialogShowModal() = [&shown, picture](QDialog& d) {
            auto* dialog = qobject_cast<CDlgSetup3dVerifier*>(&d);
            if (!dialog) return int(QDialog::Rejected);
            d.show();
            Shoot(&d, picture);
            shown.cut = dialog->verify3D;
            shown.color = dialog->SwatchColor();
            shown.material = d.findChild<QComboBox*>(QString::number(CDlgSetup3dVerifier::kMaterialList))
                                 ->currentText()
                                 .toStdString();
            d.findChild<QPushButton*>("1")->click();
            return d.result();
        };
        frame->Commands().UpdateAll();
        EXPECT_TRUE(frame->Commands().Execute(cmd::Verify3DSetup));
        return shown;
    }
    void Check(bool cut, int color, const char* material, const std::string& picture)
    {
        const Workpiece before = Built();
        EXPECT_EQ(before.cut, cut);
        EXPECT_EQ(before.color, color);
        const Shown shown = OpenAndAccept(picture);
        EXPECT_EQ(shown.cut, before.cut);
        EXPECT_EQ(shown.color, before.color);
        EXPECT_EQ(shown.material, material);
        const Workpiece after = Built();
        EXPECT_EQ(after.cut, before.cut) << "OK without a change keeps the workpiece";
        EXPECT_EQ(after.color, before.color);
    }

    std::function<int(QDialog&)> showModal_;
};

TEST_F(Verify3DSetupShows, TheMillsMeshOfAluminium)
{
    Install(ProgramId::Zormill);
    Start();
    Check(true, 0xC0C0C0, "Aluminum", "dialog-3d-verify-setup-zormill");
}

// An INI someone wrote (the lathe's axes described, so no first start's settings go in) without the keys.
TEST_F(Verify3DSetupShows, TheLathesPlainStockOfPlasticWhereTheKeysAreMissing)
{
    Install(ProgramId::Zorlathe);
    Setting("Axis0", "ID", "Z");
    Setting("Axis1", "ID", "X");
    Start();
    Check(false, 255, "Plastic", "dialog-3d-verify-setup-lathe-plain");
}

TEST_F(Verify3DSetupShows, TheRingsAFirstStartGivesTheKavlathe)
{
    Install(ProgramId::Kavlathe);
    Start();
    Check(true, 255, "Plastic", "dialog-3d-verify-setup-lathe");
}

}  // namespace
