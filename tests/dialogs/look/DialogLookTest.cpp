// Every set-up dialog at its default size under a virtual X server (xvfb-run), as a user first sees it: no label,
// button or frame title is cut short, and with WKAV_SCREENSHOTS naming a folder each is written there as
// "dialog-<name>.png". Without a display there is nothing to look at and the test is skipped.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/base/AppProfile.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/machine/CToolLibrary.h"
#include "dialogs/commands/SettingsDialogs.h"
#include "dialogs/commands/SetupCommands.h"
#include "dialogs/operating/CDlgSpindleSpeed.h"
#include "dialogs/preferences/CDlgPassword.h"
#include "dialogs/preferences/CDlgPrefs.h"
#include "dialogs/setup/CDlgGoto.h"
#include "dialogs/setup/CDlgOffsets.h"
#include "dialogs/setup/CDlgRefPt.h"
#include "dialogs/setup/CDlgSetBacklash.h"
#include "dialogs/setup/CDlgSetValue.h"
#include "dialogs/setup/CDlgSetupCS.h"
#include "dialogs/setup/CDlgSoftLimits.h"
#include "dialogs/setup/CDlgSpindle.h"
#include "dialogs/setup/CDlgZeroposAdv.h"
#include "dialogs/tools/CATCWizAction.h"
#include "dialogs/tools/CDlgATC.h"
#include "dialogs/tools/CDlgATCCfg.h"
#include "dialogs/tools/CDlgATCStationTool.h"
#include "dialogs/tools/CDlgATCWait.h"
#include "dialogs/tools/CDlgLatheTools.h"
#include "dialogs/tools/CDlgMatlType.h"
#include "dialogs/tools/CDlgSelTool.h"
#include "dialogs/tools/CDlgTools.h"
#include "dialogs/tools/CListTools.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheDefaults.h"
#include "lathe/LatheToolShapes.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "tests/support/ShellRig.h"
#include "tests/dialogs/look/DialogLook.h"
#include "tests/support/XDisplayApp.h"
#include "tests/shell/state/TempFolder.h"

namespace {

// Registering in a namespace-scope initializer runs before main, as googletest needs its
// environments before the tests start. Googletest takes ownership of the object, so it is not
// deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("dialogslook_tests"));

// Gives each test a mill with six tools, installed process-wide as well as passed to the dialogs.
// The two tests that start a whole program withdraw these objects first.
class DialogLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps googletest from running the test's body, so no widget is
        // built when there is no application.
        ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;
        context.axisCount = 3;
        for (int i = 0; i < 4; ++i) context.axes[static_cast<std::size_t>(i)].letter = "XYZA"[i];
        SetMachineContext(&context);
        // The library is sized before the loop below fills tools 0 to 5 in place.
        library.SetToolCount(kLibraryTools);
        library.AddMaterial(std::make_unique<ToolMaterial>(ToolMaterial{"High Speed Steel", 0, 1}));
        library.AddMaterial(std::make_unique<ToolMaterial>(ToolMaterial{"Carbide", 1, 1}));
        // Stations are written out here: 0 for the reference tool, 1 to 4 for the next four, and 2
        // again for the taper, which so shares its station with the ball mill.
        const struct {
            int type;
            const char* name;
            double diameter, height, extra1, extra2;
            int station;
        } tools[] = {{kToolEndMill, "None/Reference", 0.25, 0, 0, 0, 0},  {kToolEndMill, "1/2 End Mill", 0.5, 0.6, 0, 0, 1},
                     {kToolBallMill, "1/4 Ball Mill", 0.25, 0.4, 0, 0, 2}, {kToolBullMill, "3/8 Bull Mill", 0.375, 0.9, 0.06, 0, 3},
                     {kToolDrill, "#7 Drill", 0.201, 1.3, 0, 0, 4},        {kToolTaperedEndMill, "Taper", 0.0625, 1.1, 5, 0.25, 2}};
        for (int i = 0; i < 6; ++i)
            library.GetTool(i).Set(tools[i].type, "High Speed Steel", tools[i].name, tools[i].diameter, 0, tools[i].height,
                                   tools[i].station, 2, tools[i].extra1, tools[i].extra2);
        library.SetShaftHeight(1);
        library.UpdateShaftHeight();
        SetActiveToolLibrary(&library);
    }
    void TearDown() override
    {
        // The members these pointers lead to are destroyed after TearDown, so the pointers are
        // cleared first.
        SetActiveToolLibrary(nullptr);
        SetMachineContext(nullptr);
    }
    // The dialog is hidden again after each look, so a test may change it and look once more. The
    // name becomes part of the picture's file name, so two looks under one name would leave only
    // the later picture.
    void Look(QWidget& dialog, const QString& name) { LookAtDialog(dialog, name); }
    MachineContext context;
    CToolLibrary library;
};

TEST_F(DialogLook, HomePositionsAndBacklash)
{
    CDlgRefPt home(true);
    Look(home, "home");
    CDlgSetPosition position(&context);
    Look(position, "set-position");
    CDlgGoto go(&context);
    Look(go, "go-to-position");
    CDlgSetBacklash backlash(&context);
    Look(backlash, "backlash");
}

TEST_F(DialogLook, ToolLibraryAndToolSelection)
{
    CDlgTools tools(&context, library);
    tools.show();
    // Row 3 is the bull mill, which has one extra dimension (0.06), and row 5 below is the taper
    // with two (5 and 0.25). The editor is so seen with tools that carry more than a diameter and
    // a height.
    tools.List()->setCurrentRow(3);
    Look(tools, "tool-library");
    tools.List()->setCurrentRow(5);
    Look(tools, "tool-library-taper");
    CDlgMatlType materials(library);
    Look(materials, "tool-materials");
    CDlgSelTool select(library, 1, false);
    Look(select, "select-tool");
}

TEST_F(DialogLook, ToolChanger)
{
    CDlgATC operate(&context, false);
    Look(operate, "operate-atc");
    CDlgATCCfg configure(&library, AtcConfiguration{{1, 2, 3, 0}, 1});
    Look(configure, "configure-atc");
    CDlgATCStationTool station(&library, 3, 0);
    Look(station, "station-tool");
    // The state function returns a default state at each call, so the dialog can be shown with no
    // tool changer behind it.
    CDlgATCWait wait("Waiting for Sufficient Air Pressure...", [] { return AtcDialogState{}; });
    Look(wait, "waiting");
    AtcDialogRequest request;
    request.kind = AtcDialogKind::ReferenceAction;
    request.caption = "Reference Tool Insert/Remove";
    // The line breaks matter to the check: a label without word wrap is measured line by line, so
    // each of these lines has to fit the label's width.
    request.text = "Press the machine's E-Stop and open the door.\nThen, insert the Reference Tool into the spindle and "
                   "hold firmly.\nWhen you have done this, press Continue to clamp the draw bar on the Reference Tool.";
    request.poll = [] { return AtcDialogState{false, true, false}; };
    CATCWizAction action(request);
    Look(action, "reference-tool");
    // The request is used again with new texts; its kind and poll function stay as they were. The
    // leading spaces in the text below count towards the width of their lines.
    request.caption = "Ready to Continue...";
    request.text = "Once the Reference Tool has been Inserted:\n    -> Close the door, and\n    -> Release the machine's "
                   "E-Stop.";
    CATCWizContinue ready(request);
    Look(ready, "reference-tool-ready");
}

// The lathes' tool library editor and tool selection, over the library a lathe starts with and one tool of the
// operator's with offsets.
TEST_F(DialogLook, LatheToolLibraryAndToolSelection)
{
    const std::vector<SettingEntry> starting = LatheDefaultSettings(LatheKind::Zorlathe);
    CTToolLibrary lathe = CTToolLibrary::Create();
    // The lookup searches the starting list for section and key together and returns nullopt when
    // neither entry nor default is listed. It refers to the local list, which outlives this call.
    lathe.Server()->Load([&starting](std::string_view section, std::string_view key) -> std::optional<std::string> {
        for (const SettingEntry& e : starting)
            if (e.section == section && e.key == key) return e.value;
        return std::nullopt;
    });
    LatheToolRecord boring;
    boring.defined = true;
    boring.name = "Boring Bar";
    boring.description = "3/8 boring bar for bores over 1/2";
    boring.station = 6;
    boring.radiusCompensated = true;
    // The shape's index and the outline are separate fields, so both are given the same 5 to keep
    // the record consistent.
    boring.shapeIndex = 5;
    boring.offset0 = 1.125;
    boring.offset1 = -0.4375;
    boring.outline = StandardOutline(5);
    // The record goes in under number 6, the same as its station, and is selected by that number
    // further down. It has to be in the library before the editor is built.
    lathe.Server()->SetTool(6, boring);
    // The fixture's context describes a mill, so its first two axes are turned into the lathe's Z
    // and X before any lathe dialog is given it.
    context.axisCount = 2;
    context.axes[0].letter = 'Z';
    context.axes[1].letter = 'X';
    context.currentTool.store(1);
    {
        CDlgLatheTools tools(*lathe.Server(), &context, 1.2345, -0.5, true);
        Look(tools, "lathe-tool-library");
        // The first look has hidden the dialog by now. The selection changes while it is hidden,
        // and the next look shows it with the boring bar's longer texts.
        tools.SelectTool(6);
        Look(tools, "lathe-tool-library-boring");
    }
    // The units are switched before the next editor is built, so that it starts with them, and are
    // switched back before the tool selection dialog, whose pictures are taken under the first
    // setting.
    context.units.store(1);
    {
        CDlgLatheTools tools(*lathe.Server(), &context, 1.2345, -0.5, false);
        tools.show();
        tools.SelectTool(3);
        Look(tools, "lathe-tool-library-mm");
    }
    context.units.store(0);
    CDlgSelTool select(lathe, 1, false);
    Look(select, "lathe-select-tool");
    // The list is found by its object name, the control's id in decimal. Choosing another entry
    // gives the second picture its contents.
    select.findChild<QComboBox*>("1240")->setCurrentIndex(4);
    Look(select, "lathe-select-tool-boring");
}

// The mill at 1024 x 768 with its tool changer: the ATC bar shows the stations' holders, its context menu every
// tool-changer command.
TEST_F(DialogLook, MillWithItsToolChangerBar)
{
    // The program started below works with a context of its own, so the fixture's context and
    // library are withdrawn first. TearDown clears them again, which changes nothing.
    SetMachineContext(nullptr);
    SetActiveToolLibrary(nullptr);
    // The dialogs are registered before the program starts, so its commands find them in place.
    RegisterSetupDialogs();
    // The rig is declared before the program and is therefore destroyed after it.
    ShellRig rig(ProgramId::Zormill, 1);
    auto app = rig.Started({"-MT", "-SIMATC"});
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->MainFrame();
    frame->resize(1024, 768);
    frame->show();
    QCoreApplication::processEvents();
    // The commands' states are brought up to date before one is executed. The assertion ends the
    // test if the bar's command is refused, since everything after it needs the bar.
    frame->Commands().UpdateAll();
    ASSERT_TRUE(frame->Commands().Execute(cmd::ViewAtcBar));
    QCoreApplication::processEvents();
    QToolBar* bar = frame->AtcBar();
    ASSERT_TRUE(bar->isVisible());
    for (QAction* action : bar->actions()) {
        if (action->isSeparator()) continue;
        // A failure names the action by its text, so a station without a picture can be told from
        // the others.
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    }
    // Saved directly and not through Look, so the file has no "dialog-" prefix and the frame stays
    // visible for the menu.
    SaveLookPicture(*frame, "zormill-atc-1024x768");
    // The menu lives as long as it shows: its texts are read when it is shown, and it is checked and closed from
    // its own event loop. (Tests side by side on one X server may take its pointer grab, and then it closes at
    // once: its texts are read all the same.)
    struct MenuWatch final : QObject {
        QStringList texts;
        // Installed on the application, the filter sees the events of every object, so it passes
        // over anything but a menu being shown. It returns false in each case, which lets the
        // event go on to its receiver.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* menu = qobject_cast<QMenu*>(watched);
            if (!menu || event->type() != QEvent::Show) return false;
            // Anything from the tab on, where a menu text carries its shortcut, is cut off. The &
            // marks are kept, so the expected list below contains them.
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) texts << a->text().section('\t', 0, 0);
            // A zero timer fires once the menu's event loop is running, when the menu has its
            // size. Closing the menu ends that loop and lets the signal below return. With the
            // menu as the timer's context, the call is dropped if the menu is destroyed first.
            QTimer::singleShot(0, menu, [menu] {
                ExpectTextsFit(*menu);
                SaveLookPicture(*menu, "atc-bar-menu");
                menu->close();
            });
            return false;
        }
    } watch;
    // The filter is in place just while the signal is emitted. It must be removed before watch
    // goes out of scope, and narrowing it this way keeps other menus out of the texts.
    qApp->installEventFilter(&watch);
    emit bar->customContextMenuRequested(QPoint(4, 40));
    qApp->removeEventFilter(&watch);
    const QStringList& texts = watch.texts;
    // Eleven entries in menu order: three general commands, then four stations to go to and four
    // to set, one of each for stations 1 to 4.
    EXPECT_EQ(texts, (QStringList{"&Operate ATC...", "&Configure ATC...", "&Drawbar", "Station &1", "Station &2",
                                  "Station &3", "Station &4", "Set Station &1 Location...", "Set Station &2 Location...",
                                  "Set Station &3 Location...", "Set Station &4 Location..."}));
    app->ExitInstance();
}

TEST_F(DialogLook, OffsetsCoordinateSystemsLimitsAndSpindle)
{
    RegisterSettingsDialogs();  // the list texts of the coordinate systems
    context.lengthOffsets.assign(200, 0);
    // One short positive and one longer negative offset, so the list is seen with texts of
    // different widths. The other 198 stay at zero.
    context.lengthOffsets[2] = 0.125;
    context.lengthOffsets[3] = -1.23456;
    CDlgOffsets offsets(&context);
    Look(offsets, "offsets");
    context.coordSystems.assign(7, {});
    context.coordSystemCount = 6;
    // Filled in before the table is built below. Entry 2 becomes the table's row 1, which is the
    // active one, so the dialog opens on -2.5, 1.5, -1.
    context.coordSystems[2] = {-2.5, 1.5, -1, 0};
    context.coordSystems[3] = {3, -4, -3, 0};
    CDlgSetupCS systems(&context);
    // Row 0 of the context is left out and the G92 offset comes last, so the table has seven rows,
    // each numbered one below its place in the context.
    for (std::size_t row = 1; row < context.coordSystems.size(); ++row) systems.table.push_back(context.coordSystems[row]);
    systems.table.push_back(context.g92Offset);
    systems.active = 1;
    Look(systems, "coordinate-systems");
    CDlgSoftLimits limits(&context);
    Look(limits, "soft-limits");
    CDlgSpindle spindle(&context);
    Look(spindle, "spindle");
    CDlgSpindleSpeed speed;
    speed.value = 60;
    Look(speed, "spindle-speed");
}

TEST_F(DialogLook, SetAxisToZeroForEachAxis)
{
    const TempFolder folder;  // of this process alone: test runs side by side share no profile
    AppProfile profile(folder.path, "ZORMILL.INI", "WZORMILL");
    CDlgZeroposAdv zero(&context, nullptr, &profile);
    // The radius is set before the first look, so all three pictures are taken with it. The
    // picture for X needs no click: it shows the dialog as it opens.
    zero.toolRadius = 0.25;
    Look(zero, "zero-x");
    zero.findChild<QAbstractButton*>(QString::number(CDlgZeroposAdv::kAxisY))->click();
    // The side is chosen after the axis, so that it applies to Y. The second picture shows both
    // choices together.
    zero.findChild<QAbstractButton*>(QString::number(CDlgZeroposAdv::kSide3))->click();
    Look(zero, "zero-y");
    zero.findChild<QAbstractButton*>(QString::number(CDlgZeroposAdv::kAxisZ))->click();
    Look(zero, "zero-z");
}

TEST_F(DialogLook, PreferencesAndPasswords)
{
    SetMachineContext(nullptr);
    SetActiveToolLibrary(nullptr);
    RegisterSettingsDialogs();
    ShellRig rig(ProgramId::Zormill, 1);
    auto app = rig.Started({"-MT"});
    ASSERT_NE(app, nullptr);
    {
        // The sheet refers to the program and its context, so the block around it destroys it
        // before the program exits.
        CDlgPrefs sheet(*app, app->Control()->Context());
        // The names go by page index and there are three of them. A page added to the sheet needs
        // a name here too, or the loop would read past the end of the array.
        const char* const names[] = {"preferences-editor", "preferences-security", "preferences-misc"};
        for (int page = 0; page < sheet.Tabs()->count(); ++page) {
            sheet.Tabs()->setCurrentIndex(page);
            Look(sheet, names[page]);
        }
    }
    CDlgEnterPassword enter;
    Look(enter, "password");
    CDlgSetPassword change;
    Look(change, "set-password");
    // Ends the program while the rig it was started from still exists.
    app->ExitInstance();
}

}  // namespace
