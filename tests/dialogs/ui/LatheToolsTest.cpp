// The lathe's tool library and the tool in use, on the simulated Zorlathe from a first start: a tool defined in
// the library's editor with its offsets, kept over a restart, chosen with Select Tool and moving the next run.
#include "DialogRig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

#include "dialogs/commands/LatheToolCommands.h"
#include "dialogs/tools/CDlgLatheTools.h"
#include "dialogs/tools/CDlgSelTool.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheTools.h"
#include "lathe/Turret.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "shell/displays/CMachineInfoView.h"

namespace {

class LatheTools : public DialogFixture {
protected:
    void SetUp() override
    {
        Start({"-MT"}, ProgramId::Zorlathe);
        ASSERT_NE(GetLatheToolLibrary(), nullptr);
    }
    CTToolLibrary& Library() { return *GetLatheToolLibrary(); }
    static void ChooseShape(CDlgLatheTools& d, const QString& name)
    {
        auto* shape = Ctl<QComboBox>(d, CDlgLatheTools::kShape);
        const int row = shape->findText(name);
        ASSERT_GE(row, 0) << name.toStdString();
        shape->setCurrentIndex(row);
        emit shape->activated(row);
    }
    static QString Text(QWidget& d, int id) { return Ctl<QLineEdit>(d, id)->text(); }
};

TEST_F(LatheTools, AToolDefinedInTheEditorIsKeptChosenAndMovesTheRun)
{
    // The tip of the new tool stands at the program's zero: the readout shows Z 0.25, X -0.1 there (the turning
    // tool in use, a first start's, has no offsets).
    ASSERT_TRUE(RunProgram("G20 G90\nG0 Z0.25 X-0.1\nM2\n"));
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(TextsOf(boxes).back(), "Normal Program Stop");

    OnDialog<CDlgLatheTools>([](CDlgLatheTools& d) {
        EXPECT_EQ(Ctl<QLabel>(d, CDlgLatheTools::kPosition)->text(), "Position: Z 0.2500  X -0.1000 in");
        EXPECT_EQ(d.List()->count(), 21);
        EXPECT_EQ(d.List()->item(1)->text(), "(T01) Turning") << "the starting tools";
        ASSERT_TRUE(d.SelectTool(0));
        EXPECT_FALSE(Ctl(d, CDlgLatheTools::kShape)->isEnabled()) << "the reference tool is not edited";
        ASSERT_TRUE(d.SelectTool(5));
        EXPECT_FALSE(Ctl(d, CDlgLatheTools::kName)->isEnabled()) << "an undefined tool";
        ChooseShape(d, "Parting");
        EXPECT_EQ(Text(d, CDlgLatheTools::kName), "Parting");
        EXPECT_EQ(Text(d, CDlgLatheTools::kOutline), "0,0 0.06,0 0.06,0.5 0,0.5");
        Type(d, CDlgLatheTools::kName, "Grooving");
        EXPECT_EQ(d.List()->item(5)->text(), "(T05) Grooving") << "the list says what the fields do";
        Type(d, CDlgLatheTools::kDescription, "0.06 wide grooving blade");
        Ctl<QSpinBox>(d, CDlgLatheTools::kStation)->setValue(5);
        Click(d, CDlgLatheTools::kCurrentZ);
        Click(d, CDlgLatheTools::kCurrentX);
        EXPECT_EQ(Text(d, CDlgLatheTools::kOffsetZ), "0.25");
        EXPECT_EQ(Text(d, CDlgLatheTools::kOffsetX), "-0.1");
        EXPECT_GT(d.Picture()->Scale(), 100) << "a blade half an inch long fills the picture";
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::ToolLibrary));
    ASSERT_TRUE(HandlersDone());
    EXPECT_EQ(Library().IsModified(), 1);

    // Saved at exit, read back at the next start.
    Restart();
    const CTTool grooving = Library().GetTool(5);
    EXPECT_EQ(grooving.GetName(), "Grooving");
    EXPECT_DOUBLE_EQ(grooving.GetOffset0(), 0.25);
    EXPECT_DOUBLE_EQ(grooving.GetOffset1(), -0.1);
    EXPECT_EQ(grooving.GetStation(), 5);
    EXPECT_EQ(grooving.IsRadiusCompensated(), 0);
    EXPECT_EQ(Library().IsModified(), 0);

    OnDialog<CDlgSelTool>([](CDlgSelTool& d) {
        auto* list = Ctl<QComboBox>(d, 1240);
        QStringList offered;
        for (int i = 0; i < list->count(); ++i) offered << list->itemText(i);
        EXPECT_EQ(offered, (QStringList{"(T01) Turning", "(T02) Facing", "(T03) Threading", "(T04) Drill",
                                        "(T05) Grooving"}));
        EXPECT_EQ(Ctl<QLabel>(d, 2222)->text(), "(T01) Turning") << "a first start's tool in use";
        list->setCurrentIndex(4);
        EXPECT_EQ(d.Description(), "0.06 wide grooving blade\nOffsets: Z 0.2500  X -0.1000 in\nStation 5, no radius "
                                   "compensation");
        EXPECT_GT(d.Picture()->Scale(), 100);
        Click(d, CDlgSelTool::kSelectTool);
    });
    ASSERT_TRUE(Run(cmd::SelectTool));
    ASSERT_TRUE(HandlersDone());
    EXPECT_EQ(context->currentTool.load(), 5);
    frame->PollInfoDisplays();
    ASSERT_NE(frame->MachineInfo(), nullptr);
    EXPECT_EQ(frame->MachineInfo()->CellValue(0), "05");
    EXPECT_EQ(frame->MachineInfo()->CellValue(1), "TSC");

    // The program's point is where the new tool's tip goes: the machine stands off by the tool's offsets (and by
    // the first start's work zero, G54).
    ASSERT_TRUE(RunProgram("G20 G90\nG0 Z0.5 X1\nM2\n"));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(TextsOf(boxes).back(), "Normal Program Stop");
    const Vector4 workZero = context->coordSystems[std::size_t(context->currentCoordSystem.load())];
    EXPECT_NEAR(Machine(0) - workZero[0], 0.75, 1e-6);
    EXPECT_NEAR(Machine(1) - workZero[1], 0.9, 1e-6);

    // The turning tool is compensated: Machine Info says so.
    OnDialog<CDlgSelTool>([](CDlgSelTool& d) {
        Ctl<QComboBox>(d, 1240)->setCurrentIndex(0);
        Click(d, CDlgSelTool::kSelectTool);
    });
    ASSERT_TRUE(Run(cmd::SelectTool));
    frame->PollInfoDisplays();
    EXPECT_EQ(frame->MachineInfo()->CellValue(1), "TRC");
}

// Cancel writes nothing, and neither does OK without a change; an outline that does not read keeps the editor open on it with the reason, and a tool
// made undefined goes from the library.
TEST_F(LatheTools, TheEditorChecksWhatItStoresAndCancelKeepsTheLibrary)
{
    OnDialog<CDlgLatheTools>([](CDlgLatheTools& d) {
        ASSERT_TRUE(d.SelectTool(2));
        Type(d, CDlgLatheTools::kName, "Renamed");
        Click(d, 2);
    });
    ASSERT_TRUE(Run(cmd::ToolLibrary));
    EXPECT_EQ(Library().GetTool(2).GetName(), "Facing");
    EXPECT_EQ(Library().IsModified(), 0) << "nothing to save at exit";
    OnDialog<CDlgLatheTools>([](CDlgLatheTools& d) {
        ASSERT_TRUE(d.SelectTool(2));
        ASSERT_TRUE(d.SelectTool(1));
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::ToolLibrary));
    EXPECT_EQ(Library().IsModified(), 0) << "OK with every tool as it was";

    OnDialog<CDlgLatheTools>([this](CDlgLatheTools& d) {
        ASSERT_TRUE(d.SelectTool(3));
        Type(d, CDlgLatheTools::kOutline, "0,0 0.05;0.09");
        Click(d, 1);
        EXPECT_TRUE(d.isVisible()) << "the outline keeps the editor open";
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text.rfind("The outline must be Z,X pairs", 0), 0u) << boxes.back().text;
        EXPECT_FALSE(d.SelectTool(4)) << "nor can another tool be chosen";
        EXPECT_EQ(d.SelectedTool(), 3);
        Type(d, CDlgLatheTools::kOutline, "0,0 0.05,0.09");
        Click(d, 1);
        EXPECT_TRUE(d.isVisible()) << "two corners are no outline";
        Type(d, CDlgLatheTools::kOutline, "0,0 0.05,0.09 -0.05,0.09");
        ASSERT_TRUE(d.SelectTool(4));
        ChooseShape(d, "Undefined");
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::ToolLibrary));
    ASSERT_TRUE(HandlersDone());
    EXPECT_EQ(Library().GetTool(4).IsDefined(), 0);
    EXPECT_EQ(Library().IsModified(), 1);
}

// With the turret the turret decides which tool cuts: Select Tool takes only the current one, and for another it
// sends the operator to Configure Turret.
class LatheToolsWithTurret : public LatheTools {
protected:
    void SetUp() override
    {
        Start({"-MT"}, ProgramId::Zorlathe);
        rig->WriteProgramIni("Settings", "EnableATC", "1");
        Restart();
    }
};

TEST_F(LatheToolsWithTurret, SelectToolSendsAnotherToolToConfigureTurret)
{
    ASSERT_TRUE(IsTurretEnabled());
    boxes.clear();
    OnDialog<CDlgSelTool>([](CDlgSelTool& d) {
        Ctl<QComboBox>(d, 1240)->setCurrentIndex(1);
        Click(d, CDlgSelTool::kSelectTool);
    });
    Answer(AnswerNo);
    EXPECT_TRUE(Run(cmd::SelectTool));
    ASSERT_TRUE(HandlersDone());
    EXPECT_EQ(TextsOf(boxes), (std::vector<std::string>{kUseConfigureTurret}));
    EXPECT_EQ(context->currentTool.load(), 1) << "the tool in use (a first start's turning tool) stays";
}

}  // namespace
