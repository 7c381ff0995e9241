// Every dialog of the programs, built as the programs build it, on Qt's offscreen platform: on each of its pages no
// two controls share an Alt key, and every label's letter leads to its field. Where a button and another control
// both wanted a letter the button keeps it, so Alt never ticks a box when the user meant a button beside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QTest>

#include <memory>
#include <vector>

#include "core/context/MachineContext.h"
#include "core/machine/CToolLibrary.h"
#include "dialogs/commands/SettingsDialogs.h"
#include "dialogs/operating/CDlgJogSet.h"
#include "dialogs/operating/CDlgSpindleSpeed.h"
#include "dialogs/preferences/CDlgPassword.h"
#include "dialogs/setup/CDlgGoto.h"
#include "dialogs/setup/CDlgOffsets.h"
#include "dialogs/setup/CDlgRefPt.h"
#include "dialogs/setup/CDlgSetBacklash.h"
#include "dialogs/setup/CDlgSetValue.h"
#include "dialogs/setup/CDlgSetupCS.h"
#include "dialogs/setup/CDlgSetupTT.h"
#include "dialogs/setup/CDlgSetupTT2.h"
#include "dialogs/setup/CDlgSoftLimits.h"
#include "dialogs/setup/CDlgSpindle.h"
#include "dialogs/setup/CDlgZeroposAdv.h"
#include "dialogs/setup/CLatheDlgSetupCS.h"
#include "dialogs/tools/CATCWizAction.h"
#include "dialogs/tools/CDlgATC.h"
#include "dialogs/tools/CDlgATCCfg.h"
#include "dialogs/tools/CDlgATCStationTool.h"
#include "dialogs/tools/CDlgATCWait.h"
#include "dialogs/tools/CDlgLatheTools.h"
#include "dialogs/tools/CDlgMatlType.h"
#include "dialogs/tools/CDlgOperateTurret.h"
#include "dialogs/tools/CDlgSelTool.h"
#include "dialogs/tools/CDlgTools.h"
#include "dialogs/tools/CListTools.h"
#include "dialogs/tools/CDlgTurretCfg.h"
#include "dialogs/tools/CDlgTurretSetHome.h"
#include "core/base/AppProfile.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheDefaults.h"
#include "lathe/LatheToolShapes.h"
#include "lathe/LatheTools.h"
#include "lathe/TurretState.h"
#include "tests/dialogs/altkeys/AltKeys.h"
#include "tests/shell/state/TempFolder.h"
#include "tests/support/QtTestMain.h"

namespace {

// A mill with a tool library of a few tools of each kind, and a lathe's turret and tool library beside it.
class AltKeys : public ::testing::Test {
protected:
    // The fixture sets up the mill twice over: tests hand &context and library to the dialogs that
    // take them, and the same two objects are installed as the process-wide machine context and
    // active tool library for code that asks there. Whatever is installed here has to be withdrawn
    // in TearDown.
    void SetUp() override
    {
        TestApplication();
        context.axisCount = 3;
        // Indexing the string gives X, Y, Z and A for i = 0 to 3. The fourth axis gets its letter
        // although axisCount is 3, so the letter is there already if a test raises the count.
        for (int i = 0; i < 4; ++i) context.axes[static_cast<std::size_t>(i)].letter = "XYZA"[i];
        SetMachineContext(&context);
        // The library is sized first because the loop below fills tools 0 to 5 in place. The
        // material is added before the tools too, and its name has to match the "High Speed Steel"
        // that each tool is given.
        library.SetToolCount(20);
        library.AddMaterial(std::make_unique<ToolMaterial>(ToolMaterial{"High Speed Steel", 0, 1}));
        // The row order counts: ToolsAndTheToolChanger walks list rows 0 to 5 and so meets each
        // kind of tool in this table. The two extra values are nonzero just for the bull mill
        // (0.06) and the taper (5 and 0.25).
        const struct {
            int type;
            const char* name;
            double diameter, height, extra1, extra2;
        } tools[] = {{kToolEndMill, "None/Reference", 0.25, 0, 0, 0},   {kToolEndMill, "1/2 End Mill", 0.5, 0.6, 0, 0},
                     {kToolBallMill, "1/4 Ball Mill", 0.25, 0.4, 0, 0}, {kToolBullMill, "3/8 Bull Mill", 0.375, 0.9, 0.06, 0},
                     {kToolDrill, "#7 Drill", 0.201, 1.3, 0, 0},        {kToolTaperedEndMill, "Taper", 0.0625, 1.1, 5, 0.25}};
        // The station is i % 4, which gives 0, 1, 2, 3, 0, 1 over the six tools. The loop's limit
        // has to follow the number of rows in the table.
        for (int i = 0; i < 6; ++i)
            library.GetTool(i).Set(tools[i].type, "High Speed Steel", tools[i].name, tools[i].diameter, 0,
                                   tools[i].height, i % 4, 2, tools[i].extra1, tools[i].extra2);
        SetActiveToolLibrary(&library);
        RegisterSettingsDialogs();  // the coordinate systems' list texts
        // Seven entries for a count of six: entry 0 is passed over by FillSystems, and entries 1
        // to 6 are the systems the dialogs list.
        context.coordSystems.assign(7, {});
        context.coordSystemCount = 6;
        context.lengthOffsets.assign(200, 0);
    }
    void TearDown() override
    {
        // Both pointers lead to members of this fixture, which is destroyed after TearDown, so
        // they are cleared first; otherwise the next test would start with pointers to dead
        // objects.
        SetActiveToolLibrary(nullptr);
        SetMachineContext(nullptr);
        // The turret is a raw allocation made by BecomeALathe, and this is where it is released.
        // Deleting a null pointer does nothing.
        delete context.turret;
        context.turret = nullptr;
    }
    // The lathe's axes, turret and tool library (the one it starts with).
    void BecomeALathe()
    {
        // This overwrites what SetUp put in the first two axes: X and Y become Z and X, in that
        // order. Call it before building any lathe dialog, since the dialogs are handed this
        // context.
        context.axisCount = 2;
        context.axes[0].letter = 'Z';
        context.axes[1].letter = 'X';
        context.axes[0].stroke = context.axes[1].stroke = 6;
        // The context holds a plain pointer, so the fixture keeps the duty to delete it. Calling
        // BecomeALathe twice in one test would lose the first turret.
        context.turret = new TurretState;
        const std::vector<SettingEntry> starting = LatheDefaultSettings(LatheKind::Zorlathe);
        lathe = CTToolLibrary::Create();
        // Load asks for each setting by section and key, and the lookup answers from the starting
        // list: the first entry that matches both, or nullopt when there is none. The list is
        // captured by reference and ends with this function, so the lookup may be used only while
        // Load runs.
        lathe.Server()->Load([&starting](std::string_view section, std::string_view key) -> std::optional<std::string> {
            for (const SettingEntry& e : starting)
                if (e.section == section && e.key == key) return e.value;
            return std::nullopt;
        });
    }
    // A template because the mill's and the lathe's coordinate system dialogs are separate types
    // that both offer table and active. The table gets systems 1 to 6 in rows 0 to 5 and the G92
    // offset in row 6. Row numbers are therefore one less than the context's: active = 1 means
    // context.coordSystems[2]. Set the context's values before calling this, because later changes
    // to them don't reach the table.
    template <class Dialog>
    static void FillSystems(Dialog& systems, MachineContext& context)
    {
        for (std::size_t row = 1; row < context.coordSystems.size(); ++row) systems.table.push_back(context.coordSystems[row]);
        systems.table.push_back(context.g92Offset);
        systems.active = 1;
    }
    MachineContext context;
    CToolLibrary library;
    // Stays as constructed in the mill tests; BecomeALathe replaces it with a created library and
    // loads the starting tools.
    CTToolLibrary lathe;
};

// The check itself: a clash on a tab the dialog does not open on, a tab's title taking a control's letter, and a
// label's letter with no field to go to are all found; one letter on two pages is none.
TEST(AltKeyCheck, FindsClashesOnEveryPageAndLabelsWithoutBuddies)
{
    // This test has no fixture to do it, and Qt needs its application object before the first
    // widget is constructed.
    TestApplication();
    QDialog dialog;
    auto* tabs = new QTabWidget(&dialog);
    auto* first = new QWidget;
    auto* second = new QWidget;
    auto* firstColumn = new QVBoxLayout(first);
    // Alt+L on the first page, wanted again by the "&Length:" label below: the first clash to be
    // found.
    firstColumn->addWidget(new QCheckBox("&Lock"));
    auto* edit = new QLineEdit;
    auto* length = new QLabel("&Length:");
    // With a buddy the label's letter is a real shortcut, so this label may be reported for its
    // clash but not for lacking a field.
    length->setBuddy(edit);
    firstColumn->addWidget(length);
    firstColumn->addWidget(edit);
    auto* secondColumn = new QVBoxLayout(second);
    // Alt+L once more, but on the other page. The two are never showing together, so the expected
    // list has no Alt+L fault for page 1.
    secondColumn->addWidget(new QCheckBox("&Lock the spindle"));
    secondColumn->addWidget(new QPushButton("&Apply"));
    // Clashes with "&Reset", which sits below the tabs and is there on both pages. The fault
    // belongs to page 1 alone, since nothing on page 0 uses R.
    secondColumn->addWidget(new QCheckBox("&Reverse"));
    // No buddy on purpose. Such a label takes no key in Qt, so it is expected as a fault of its
    // own and is not named in page 1's Alt+N clash, though it marks the same letter.
    secondColumn->addWidget(new QLabel("&Note"));
    tabs->addTab(first, "First");
    // The title marks its n. Tab titles can be reached from either page, so the clash with "&Next"
    // is expected twice, once for each page.
    tabs->addTab(second, "Setti&ngs");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(tabs);
    layout->addWidget(new QPushButton("&Reset"));
    layout->addWidget(new QPushButton("&Next"));
    dialog.show();
    QStringList faults = AltKeyFaultsOnEveryPage(dialog);
    // Sorting makes the comparison independent of the order in which the check walks pages and
    // letters. The expected list below has to be kept in sorted order as well.
    faults.sort();
    EXPECT_EQ(faults, (QStringList{"page 0 of qt_tabwidget_stackedwidget: Alt+L: button \"&Lock\", label \"&Length:\"",
                                   "page 0 of qt_tabwidget_stackedwidget: Alt+N: tab \"Setti&ngs\", button \"&Next\"",
                                   "page 1 of qt_tabwidget_stackedwidget: Alt+N: tab \"Setti&ngs\", button \"&Next\"",
                                   "page 1 of qt_tabwidget_stackedwidget: Alt+R: button \"&Reverse\", button \"&Reset\"",
                                   "page 1 of qt_tabwidget_stackedwidget: label \"&Note\" has no buddy"}))
        << faults.join("\n").toStdString();
    EXPECT_EQ(tabs->currentIndex(), 0);  // the dialog is left on the page it was on
}

TEST_F(AltKeys, SetUpDialogsOfTheMill)
{
    {
        CDlgRefPt home(true);
        ExpectAltKeysOwnLetters(home, "Set/Check Home");
        CDlgRefPt check(false);
        ExpectAltKeysOwnLetters(check, "Set/Check Home, checking");
    }
    {
        CDlgSetPosition position(&context);
        ExpectAltKeysOwnLetters(position, "Set Position");
        CDlgGoto go(&context);
        ExpectAltKeysOwnLetters(go, "Go To Position");
        CDlgSetBacklash backlash(&context);
        ExpectAltKeysOwnLetters(backlash, "Backlash");
        CDlgOffsets offsets(&context);
        ExpectAltKeysOwnLetters(offsets, "Offsets");
    }
    {
        CDlgSetupCS systems(&context);
        // The dialog is built without its rows; the caller supplies them before it is checked.
        FillSystems(systems, context);
        ExpectAltKeysOwnLetters(systems, "Setup Coordinate Systems");
        CDlgSoftLimits limits(&context);
        ExpectAltKeysOwnLetters(limits, "Soft Limits");
        CDlgSpindle spindle(&context);
        ExpectAltKeysOwnLetters(spindle, "Setup Spindle");
        CDlgSpindleSpeed speed;
        ExpectAltKeysOwnLetters(speed, "Spindle Speed");
    }
    const TempFolder folder;
    // The profile lives in a scratch folder of this test. Folder and profile are declared before
    // the dialog that takes the profile's address, so they are destroyed after it.
    AppProfile profile(folder.path, "ZORMILL.INI", "WZORMILL");
    CDlgZeroposAdv zero(&context, nullptr, &profile);
    for (int axis : {CDlgZeroposAdv::kAxisX, CDlgZeroposAdv::kAxisY, CDlgZeroposAdv::kAxisZ}) {
        // Controls carry their numeric id, written in decimal, as object name, which is how the
        // tests find them. Clicking goes through the dialog's own handling, so the check sees the
        // state each axis choice leaves.
        zero.findChild<QAbstractButton*>(QString::number(axis))->click();
        ExpectAltKeysOwnLetters(zero, "Set Axis To Zero");
    }
    CDlgJogSet jog(&context, 0.5, nullptr);
    ExpectAltKeysOwnLetters(jog, "Jog Settings");
    CDlgEnterPassword enter;
    ExpectAltKeysOwnLetters(enter, "Password");
    CDlgSetPassword change;
    ExpectAltKeysOwnLetters(change, "Set Password");
}

TEST_F(AltKeys, ToolsAndTheToolChanger)
{
    CDlgTools tools(&context, library);
    tools.show();
    for (int row = 0; row < 6; ++row) {
        tools.List()->setCurrentRow(row);  // each kind of tool shows its own fields
        ExpectAltKeysOwnLetters(tools, "Tool Library");
    }
    CDlgMatlType materials(library);
    ExpectAltKeysOwnLetters(materials, "Tool Materials");
    CDlgSelTool select(library, 1, false);
    ExpectAltKeysOwnLetters(select, "Select Tool");
    CDlgATC operate(&context, false);
    ExpectAltKeysOwnLetters(operate, "Operate ATC");
    CDlgATCCfg configure(&library, AtcConfiguration{{1, 2, 3, 0}, 1});
    ExpectAltKeysOwnLetters(configure, "Configure ATC");
    CDlgATCStationTool station(&library, 3, 0);
    ExpectAltKeysOwnLetters(station, "Station Tool");
    // The state comes from a function the caller passes in. Here it returns a default state each
    // time, so the dialog can be built without a tool changer.
    CDlgATCWait wait("Waiting for Sufficient Air Pressure...", [] { return AtcDialogState{}; });
    ExpectAltKeysOwnLetters(wait, "ATC wait");
    // One request serves both wizard dialogs below. Its poll function answers with the same fixed
    // state at each call.
    AtcDialogRequest request;
    request.kind = AtcDialogKind::ReferenceAction;
    request.caption = "Reference Tool Insert/Remove";
    request.text = "Insert the Reference Tool.";
    request.poll = [] { return AtcDialogState{false, true, false}; };
    CATCWizAction action(request);
    ExpectAltKeysOwnLetters(action, "ATC action");
    CATCWizContinue ready(request);
    ExpectAltKeysOwnLetters(ready, "ATC continue");
}

TEST_F(AltKeys, DialogsOfTheLathes)
{
    BecomeALathe();
    // This pointer is set by this test and not by the fixture, so the test has to clear it itself
    // at the end.
    SetLatheToolLibrary(&lathe);
    {
        CDlgLatheTools tools(*lathe.Server(), &context, 1.2345, -0.5, true);
        ExpectAltKeysOwnLetters(tools, "Lathe Tool Library");
        // The same library and figures with just the last flag changed, so both forms of the
        // editor are checked.
        CDlgLatheTools plain(*lathe.Server(), &context, 1.2345, -0.5, false);
        ExpectAltKeysOwnLetters(plain, "Lathe Tool Library, no position");
        CDlgSelTool select(lathe, 1, false);
        ExpectAltKeysOwnLetters(select, "Lathe Select Tool");
    }
    {
        CDlgTurretCfg configure({1, 3, 2, 4, 0, 0, 0, 0});
        ExpectAltKeysOwnLetters(configure, "Configure Turret");
        CDlgOperateTurret operate(&context);
        ExpectAltKeysOwnLetters(operate, "Operate Turret");
        CDlgTurretSetHome home(3);
        ExpectAltKeysOwnLetters(home, "Set Turret Home");
        // The TurretStation argument picks the turret's form of this dialog; the tool changer test
        // builds the same class from a library and a station number.
        CDlgATCStationTool station(CDlgATCStationTool::TurretStation{1}, 0);
        ExpectAltKeysOwnLetters(station, "Turret Station Tool");
    }
    for (bool with3D : {true, false}) {
        CDlgSetupTT2 zorlathe(&context, nullptr, with3D);
        ExpectAltKeysOwnLetters(zorlathe, "Setup Tool Turret");
        // Each dialog is checked as built and again after its enable box is clicked, since that
        // may change which controls can be reached. With two dialogs and both values of with3D
        // that makes eight checks.
        zorlathe.EnableBox()->click();
        ExpectAltKeysOwnLetters(zorlathe, "Setup Tool Turret, turret");
        CDlgSetupTT kavlathe(&context, nullptr, with3D);
        ExpectAltKeysOwnLetters(kavlathe, "Kavlathe Setup Tool Turret");
        kavlathe.EnableBox()->click();
        ExpectAltKeysOwnLetters(kavlathe, "Kavlathe Setup Tool Turret, turret");
    }
    CLatheDlgSetupCS systems(&context);
    FillSystems(systems, context);
    ExpectAltKeysOwnLetters(systems, "Lathe Coordinate Systems");
    context.maxSpindleSpeed = 2000;
    CDlgSpindle spindle(&context);
    spindle.UseLatheCaptions();
    spindle.ShowGearRange({[] { return false; }, [](bool) { return true; }});
    ExpectAltKeysOwnLetters(spindle, "Kavlathe Spindle");
    // TearDown doesn't clear this pointer, and the library it leads to dies with the fixture.
    SetLatheToolLibrary(nullptr);
}

// The letter a user reads on the button presses that button: Alt+D is Setup Spindle's Done, not its lock, and
// Alt+Z Coordinate Systems' Zero, not the Z field.
TEST_F(AltKeys, AltWithTheButtonsLetterPressesTheButton)
{
    // Shows the dialog, sends Alt with the key and returns true only if the button with that id
    // was clicked exactly once, at once or within five seconds. A missing button is recorded as a
    // failure and returns false, so the caller's later expectations still run.
    const auto press = [](QDialog& dialog, Qt::Key key, int buttonId) {
        dialog.show();
        dialog.activateWindow();
        // Qt matches shortcuts only in the active window, so a key sent before the activation has
        // taken effect could be lost.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* button = dialog.findChild<QAbstractButton*>(QString::number(buttonId));
        if (!button) {
            ADD_FAILURE() << "no button " << buttonId;
            return false;
        }
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        // The key goes to the dialog and not to the button, so it is the dialog's shortcuts that
        // decide which control answers.
        QTest::keyClick(&dialog, key, Qt::AltModifier);
        // Alt clicks as the mouse does, with the button shown down for a moment first.
        return clicked.count() == 1 || (clicked.wait(5000) && clicked.count() == 1);
    };
    {
        CDlgSpindle spindle(&context);
        auto* lock = spindle.findChild<QCheckBox*>(QString::number(CDlgSpindle::kDisable));
        ASSERT_NE(lock, nullptr);
        EXPECT_TRUE(press(spindle, Qt::Key_D, CDlgSpindle::kDone));
        // These three tell Done from the lock: the box is still clear, the flag in the context was
        // not set, and the dialog closed as accepted.
        EXPECT_FALSE(lock->isChecked());
        EXPECT_EQ(context.flags.load() & kFlagNoSpindle, 0u);
        EXPECT_EQ(spindle.result(), QDialog::Accepted);
    }
    context.coordSystems[2] = {1.5, -2, -0.75, 0};  // the active system, selected at the start
    CDlgSetupCS systems(&context);
    // Row 1 of the table is the system set just above, whose Z is -0.75. That is why a Z field
    // reading 0.0 after the key press shows that Zero ran.
    FillSystems(systems, context);
    auto* z = systems.findChild<QLineEdit*>(QString::number(CDlgSetupCS::kFieldZ));
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(press(systems, Qt::Key_Z, CDlgSetupCS::kZero));
    // A label's shortcut moves the focus to its buddy, so focus on the Z field would mean the
    // letter had gone there.
    EXPECT_FALSE(z->hasFocus());
    EXPECT_EQ(z->text().toDouble(), 0.0);
    systems.reject();
}

}  // namespace
