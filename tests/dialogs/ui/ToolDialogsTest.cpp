// The tool library, its materials and the tool in use: the Tools menu's dialogs on the simulated mill.
#include "DialogRig.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "core/machine/CToolLibrary.h"
#include "core/toolchanger/ToolChangerOperator.h"
#include "dialogs/tools/CDlgMatlType.h"
#include "dialogs/tools/CDlgSelTool.h"
#include "dialogs/tools/CDlgTools.h"
#include "dialogs/tools/CListTools.h"
#include "dialogs/tools/ToolPainterCanvas.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"

namespace {

using ToolDialogs = DialogFixture;

// Builds a tool for the picture and selection tests. Only the values a picture is scaled by vary;
// station 1 and two teeth are fixed. extra2 is the outer diameter of a tapered end mill, and the
// other types here leave it at 0.
CTool MakeTool(int type, double diameter, double height, double extra2 = 0)
{
    CTool tool;
    tool.Set(type, "High Speed Steel", "", diameter, 0, height, 1, 2, 0, extra2);
    return tool;
}

// The scale is the smaller of area width over tool width and area height over tool height plus
// shaft. A divisor of zero or less drops its side from the comparison, and with both sides dropped
// the scale is 0.
TEST(ToolPicture, ScaleIgnoresLengthsOfZeroOrBelow)
{
    // Each case draws into an area 100 wide and 200 high with a shaft of 1. In the tapered case
    // the outer diameter 4 gives 100 / 4 = 25, below the 200 / 2 = 100 of the height. A height of
    // -1 cancels the shaft exactly, so 100 / 0.5 = 200 is left.
    const struct {
        const char* name;
        CTool tool;
        double shaft;
        double scale;
    } cases[] = {
        {"the height decides", MakeTool(kToolEndMill, 0.5, 1), 1, 100},           // 200 / 2 against 100 / 0.5
        {"the width decides", MakeTool(kToolEndMill, 2, 1), 1, 50},               // 100 / 2
        {"a tapered end mill by its outer diameter", MakeTool(kToolTaperedEndMill, 0.1, 1, 4), 1, 25},
        {"no width: the height alone", MakeTool(kToolEndMill, 0, 1), 1, 100},
        {"hanging no length: the width alone", MakeTool(kToolEndMill, 0.5, -1), 1, 200},
        {"a negative length: the width alone", MakeTool(kToolEndMill, 0.5, -3), 1, 200},
        {"nothing to scale by", MakeTool(kToolDrill, 0, -1), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(ToolPictureScale(c.tool, 100, 200, c.shaft), c.scale);
    }
    EXPECT_DOUBLE_EQ(ToolPictureScale(MakeTool(kToolEndMill, 0.5, 1), 0, -4, 1), 0) << "a button with no room";
}

TEST(ToolPicture, TheListScalesToItsLargestToolAndKeepsItsScaleWhenEmpty)
{
    // Qt needs its application object before the first widget is built, and this plain TEST has no
    // fixture to start one.
    TestApplication();
    CToolLibrary library;
    library.SetToolCount(3);
    // The two tools each lead in one direction: this one is the longer (2 against 0.5), the next
    // one the wider (outer diameter 1.5 against 0.25). The expected scale must therefore combine
    // both.
    library.GetTool(1) = MakeTool(kToolEndMill, 0.25, 2);
    library.GetTool(2) = MakeTool(kToolTaperedEndMill, 0.1, 0.5, 1.5);
    CListTools list;
    list.resize(120, 300);
    list.show();
    list.Fill(&library, CListTools::kDefinedOnly);
    ASSERT_EQ(list.count(), 2);
    list.SetShaftHeight(1);
    list.Rescale();
    const QRect area = CListTools::PictureArea(list.visualItemRect(list.item(0)));
    // 1.5 is the outer diameter of tool 2, and 3.0 is the height 2 of tool 1 plus the shaft height
    // of 1 set above.
    EXPECT_DOUBLE_EQ(list.Scale(), std::min(area.width() / 1.5, area.height() / 3.0));
    const double scale = list.Scale();
    list.Fill(&library, CListTools::kDefinedOnly | CListTools::kFromOne);
    list.clear();
    list.Rescale();
    EXPECT_DOUBLE_EQ(list.Scale(), scale);
    list.grab();  // an empty list draws without a tool
}

// Chooses a tool in the library dialog's list as the operator does.
void Choose(CDlgTools& d, int tool)
{
    // Changing the row also makes the dialog check and store the tool being left, so this call can
    // put up an error box and end with the old row still selected.
    d.List()->setCurrentRow(d.List()->RowOfTool(tool));
}

// Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the signal is
// sent by hand to make the dialog react. The type number serves directly as the list index.
void ChooseType(CDlgTools& d, int type)
{
    auto* combo = Ctl<QComboBox>(d, CDlgTools::kType);
    combo->setCurrentIndex(type);
    emit combo->activated(type);
}

TEST_F(ToolDialogs, ToolsAddedAndCheckedAreSavedAndReloadUnchanged)
{
    Start();
    // The steps are registered before the command runs, because they are carried out while Run has
    // the dialog open. The checks on the application's library have to come after Run.
    OnDialog<CDlgTools>([this](CDlgTools& d) {
        // The reference tool: measured against, never undefined, never copied over.
        Choose(d, 0);
        for (int id : {CDlgTools::kDescription, CDlgTools::kHeight, CDlgTools::kDiameterOffset, CDlgTools::kStation,
                       CDlgTools::kCurrentZ, CDlgTools::kCopy, CDlgTools::kPaste})
            EXPECT_FALSE(Ctl<QWidget>(d, id)->isEnabled()) << id;
        ChooseType(d, kToolUndefined);
        EXPECT_EQ(Ctl<QComboBox>(d, CDlgTools::kType)->currentIndex(), kToolEndMill);

        // Tool 5 becomes a bull mill whose corner is too large: it cannot be left until mended.
        Choose(d, 5);
        ChooseType(d, kToolBullMill);
        EXPECT_TRUE(Ctl<QLineEdit>(d, CDlgTools::kCornerRadius)->isVisible());
        EXPECT_FALSE(Ctl<QLineEdit>(d, CDlgTools::kTaperAngle)->isVisible());
        EXPECT_EQ(d.Picture()->BitmapId(), 174);
        Type(d, CDlgTools::kDescription, "Bull 1/4");
        Type(d, CDlgTools::kDiameter, "0.25");
        // Exactly half of the 0.25 diameter, the smallest radius that is refused, since the rule
        // asks for less than half. The 0.1 typed later passes.
        Type(d, CDlgTools::kCornerRadius, "0.125");
        Type(d, CDlgTools::kHeight, "1.5");
        Ctl<QSpinBox>(d, CDlgTools::kStation)->setValue(2);
        Ctl<QSpinBox>(d, CDlgTools::kTeeth)->setValue(4);
        Choose(d, 6);
        EXPECT_EQ(TextsOf(boxes).back(), "Parameter Error: Corner Radius must be less than 1/2 of the diameter.");
        EXPECT_EQ(d.List()->ToolNumberAt(d.List()->currentRow()), 5) << "the failing tool stays selected";
        // Library() is the dialog's working copy. A tool that fails its check is not written even
        // there.
        EXPECT_FALSE(d.Library().GetTool(5).IsDefined());
        Type(d, CDlgTools::kCornerRadius, "0.1");
        Click(d, CDlgTools::kApply);
        EXPECT_EQ(d.Library().GetTool(5).type, kToolBullMill);

        // Tool 6, a tapered end mill: the outer diameter moves to the upper row.
        const int upper = d.RowOf(CDlgTools::kDiameter);
        Choose(d, 6);
        ChooseType(d, kToolTaperedEndMill);
        EXPECT_TRUE(d.TaperLayout());
        EXPECT_EQ(d.RowOf(CDlgTools::kSecondDiameter), upper);
        EXPECT_EQ(Ctl<QLabel>(d, 1185)->isVisible(), true);
        Type(d, CDlgTools::kDiameter, "0.125");
        Type(d, CDlgTools::kSecondDiameter, "0.1");
        Type(d, CDlgTools::kTaperAngle, "10");
        // A negative height is accepted. It makes tool 6 the lowest in the library, which the
        // shaft height checked after the dialog depends on.
        Type(d, CDlgTools::kHeight, "-0.25");
        // OK checks the tool first and keeps the dialog open.
        Click(d, 1);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(TextsOf(boxes).back(), "Parameter Error: Taper Diameter must be larger than the diameter.");
        EXPECT_TRUE(Ctl<QLineEdit>(d, CDlgTools::kSecondDiameter)->hasFocus());
        Type(d, CDlgTools::kSecondDiameter, "0.375");
        // Back to an end mill and again: the fields swap back and forth.
        ChooseType(d, kToolEndMill);
        EXPECT_EQ(d.RowOf(CDlgTools::kDiameter), upper);
        // The type has to end as tapered end mill, because OK stores what the fields show and tool
        // 6 is checked for that type below.
        ChooseType(d, kToolTaperedEndMill);
        EXPECT_EQ(d.RowOf(CDlgTools::kSecondDiameter), upper);
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::ToolLibrary));
    const CToolLibrary& library = *app->ToolLibrary();
    const CTool& bull = library.GetTool(5);
    EXPECT_EQ(bull.description, "Bull 1/4");
    // The meaning of extra1 depends on the type: the corner radius for this bull mill, the taper
    // angle for tool 6 below, whose outer diameter is in extra2.
    EXPECT_DOUBLE_EQ(bull.extra1, 0.1);
    EXPECT_EQ(bull.station, 2);
    EXPECT_EQ(bull.teeth, 4);
    EXPECT_EQ(bull.material, "High Speed Steel") << "the first material for a tool that had none";
    const CTool& taper = library.GetTool(6);
    EXPECT_EQ(taper.type, kToolTaperedEndMill);
    EXPECT_DOUBLE_EQ(taper.extra1, 10);
    EXPECT_DOUBLE_EQ(taper.extra2, 0.375);
    EXPECT_DOUBLE_EQ(library.EffectiveShaftHeight(), 1.25) << "hung from the lowest tool";

    CToolLibrary reloaded;
    ASSERT_EQ(LoadToolLibrary(&reloaded, app->ProgramIniPath()), 1);
    // Both libraries are indexed with the same number in the loop, so a differing count has to end
    // the test first.
    ASSERT_EQ(reloaded.ToolCount(), library.ToolCount());
    for (int i = 0; i < library.ToolCount(); ++i) EXPECT_TRUE(reloaded.GetTool(i) == library.GetTool(i)) << i;
}

TEST_F(ToolDialogs, AnEqualTaperIsAcceptedWithoutAngleAndCancelKeepsTheLibrary)
{
    Start();
    // The reference tool in the spindle touched the part at Z 0; the new tool touches it 0.75 lower.
    context->axes[2].position = -0.75;
    OnDialog<CDlgTools>([](CDlgTools& d) {
        Choose(d, 3);
        ChooseType(d, kToolTaperedEndMill);
        Click(d, CDlgTools::kCurrentZ);
        EXPECT_EQ(Ctl<QLineEdit>(d, CDlgTools::kHeight)->text(), "-0.75");
        EXPECT_TRUE(Ctl<QLineEdit>(d, CDlgTools::kHeight)->hasFocus());
        Type(d, CDlgTools::kDiameter, "0.2");
        // Equal diameters leave no taper, so this passes where 0.1 against 0.125 is refused in the
        // test above, and the typed angle of 30 is stored as 0.
        Type(d, CDlgTools::kSecondDiameter, "0.2");
        Type(d, CDlgTools::kTaperAngle, "30");
        Click(d, CDlgTools::kApply);
        EXPECT_DOUBLE_EQ(d.Library().GetTool(3).extra1, 0);
        // A copied tool pasted over another reaches it at the next store.
        Click(d, CDlgTools::kCopy);
        Choose(d, 4);
        EXPECT_TRUE(Ctl<QPushButton>(d, CDlgTools::kPaste)->isEnabled());
        Click(d, CDlgTools::kPaste);
        // Paste fills only the fields. Leaving tool 4 is what stores it, so the row changes before
        // the working copy is checked.
        Choose(d, 3);
        EXPECT_EQ(d.Library().GetTool(4).type, kToolTaperedEndMill);
        // Cancel drops the working copy, in which tools 3 and 4 are both defined by now; the
        // application's library must show neither.
        Click(d, 2);
    });
    ASSERT_TRUE(Run(cmd::ToolLibrary));
    EXPECT_FALSE(app->ToolLibrary()->GetTool(3).IsDefined());
    EXPECT_FALSE(app->ToolLibrary()->GetTool(4).IsDefined());
}

// Trailing digits are taken off the name and counting goes on from them to the first free number.
// "Steel" passes the taken Steel1 and gets Steel2, while "Steel9" goes on to Steel10. A number too
// large for an integer counts as none, so the twenty nines give Tool1.
TEST(MaterialNames, ACopyTakesTheNextFreeNumber)
{
    const std::vector<ToolMaterial> taken = {{"Steel", 0, 1}, {"Steel1", 0, 1}, {"Steel9", 0, 1}, {"Carbide", 1, 1}};
    const struct {
        const char* name;
        const char* copy;
    } cases[] = {{"Carbide", "Carbide1"}, {"Steel", "Steel2"}, {"Steel9", "Steel10"}, {"", "1"},
                 {"Tool99999999999999999999", "Tool1"}};
    for (const auto& c : cases) EXPECT_EQ(CDlgMatlType::UniqueName(c.name, taken), c.copy) << c.name;
}

TEST_F(ToolDialogs, MaterialNamesStayUniqueAndTheListKeepsOneToFifty)
{
    Start();
    // The dialog edits the library it is given, so it gets a local copy and the application's own
    // materials stay as they were.
    CToolLibrary library = *app->ToolLibrary();
    ASSERT_EQ(library.MaterialCount(), 2);
    CDlgMatlType d(library);
    d.show();
    auto* add = Ctl<QPushButton>(d, 1255);
    auto* remove = Ctl<QPushButton>(d, 1256);
    // A name that another material has: refused with the material's present name.
    Type(d, 1251, "carbide");
    // Add first stores the fields into the selected material, so a bad name stops it before a copy
    // is made. Names are compared without regard to case.
    Click(d, 1255);
    EXPECT_EQ(TextsOf(boxes).back(), "Error: The Tool Material Name 'High Speed Steel' already exists.\nEach name must be "
                                     "unique.");
    EXPECT_EQ(d.List()->count(), 2);
    Type(d, 1251, "HSS");
    Ctl<QRadioButton>(d, 1253)->setChecked(true);
    Type(d, CDlgMatlType::kMultiplier, "2.5");
    Click(d, 1255);
    // The edited material was stored as HSS, and its copy took the next free name and became the
    // current row.
    EXPECT_EQ(d.List()->currentItem()->text(), "HSS1");
    while (add->isEnabled()) Click(d, 1255);
    EXPECT_EQ(d.List()->count(), CDlgMatlType::kMaxMaterials);
    Answer(AnswerYes);
    Click(d, 1256);
    EXPECT_TRUE(add->isEnabled());
    // Each removal asks for confirmation, so an answer is queued before every click. The loop ends
    // when the button turns itself off at the last material.
    while (remove->isEnabled()) {
        Answer(AnswerYes);
        Click(d, 1256);
    }
    EXPECT_EQ(d.List()->count(), 1);
    Click(d, 1);
    ASSERT_EQ(library.MaterialCount(), 1);
    // The survivor is the renamed first material, with the category and multiplier typed before
    // the first copy was made.
    EXPECT_EQ(library.GetMaterial(0).name, "HSS");
    EXPECT_EQ(library.GetMaterial(0).category, 1);
    EXPECT_DOUBLE_EQ(library.GetMaterial(0).factor, 2.5);
}

// Counts the calls of the model hook. It stands outside the test because the hook is a lambda
// without captures.
int g_models = 0;

TEST_F(ToolDialogs, SelectToolListsDefinedToolsAndMakesTheChosenOneCurrent)
{
    Start();
    app->ToolLibrary()->GetTool(4) = MakeTool(kToolDrill, 0.125, 0.75);
    SetBuildToolModel([](MachineContext*) { ++g_models; });
    OnDialog<CDlgSelTool>([](CDlgSelTool& d) {
        auto* combo = Ctl<QComboBox>(d, 1240);
        ASSERT_EQ(combo->count(), 3) << "tools 0, 1 and 4 have a type";
        EXPECT_EQ(Ctl<QLabel>(d, 2222)->text(), "(T00) None/Reference");
        const CTool* before = d.Picture()->Tool();
        // The list skips undefined tools, so a row is not a tool number; the row is looked up by
        // the number stored with the item.
        combo->setCurrentIndex(combo->findData(4));
        EXPECT_NE(d.Picture()->Tool(), before);
        EXPECT_GT(d.Picture()->Scale(), 0);
        EXPECT_TRUE(d.Description().startsWith("Drilll\nHeight: 0.75\nDiameter: 0.125")) << d.Description().toStdString();
        Click(d, CDlgSelTool::kSelectTool);
    });
    ASSERT_TRUE(Run(cmd::SelectTool));
    // The hook is process-wide, so it is taken out again before later tests select tools.
    SetBuildToolModel(nullptr);
    EXPECT_EQ(context->currentTool.load(), 4);
    EXPECT_NEAR(context->activeOffset[2], 0.75, 1e-12) << "the tool's height is applied";
    // One selection rebuilds the tool's model exactly once; browsing the list before it must not.
    EXPECT_EQ(g_models, 1);
}

}  // namespace
