// The lathes' own dialogs at their default size under a virtual X server, as a user first sees them: the turret's
// (Configure, Operate, Set Turret Home, the station's tool, Setup Tool Turret of both lathes with and without the
// turret), the coordinate systems along Z and X and the Kavlathe's spindle with its gear range; no text cut short.
// With WKAV_SCREENSHOTS naming a folder each is written there as "dialog-<name>.png", with the Zorlathe's turret
// bar at 1024 x 768.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "dialogs/commands/SettingsDialogs.h"
#include "dialogs/commands/SetupCommands.h"
#include "dialogs/common/LatheToolPictures.h"
#include "dialogs/setup/CDlgSetupTT.h"
#include "dialogs/setup/CDlgSetupTT2.h"
#include "dialogs/setup/CDlgSpindle.h"
#include "dialogs/setup/CLatheDlgSetupCS.h"
#include "dialogs/tools/CDlgATCStationTool.h"
#include "dialogs/tools/CDlgOperateTurret.h"
#include "dialogs/tools/CDlgTurretCfg.h"
#include "dialogs/tools/CDlgTurretSetHome.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheTools.h"
#include "lathe/Turret.h"
#include "lathe/TurretState.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "tests/support/ShellRig.h"
#include "tests/dialogs/look/DialogLook.h"
#include "tests/support/XDisplayApp.h"

namespace {

// The Qt application on the X display is the one DialogLookTest.cpp registers for this test program.

// The unit a length field is read in: a label in the field's grid row, or its column head in row 0.
bool UnitShownFor(QWidget& dialog, QLineEdit* field, const QString& unit)
{
    // A null field, or one whose parent has no grid layout, ends in false rather than a crash, so
    // the caller sees a missing unit.
    auto* grid = field ? qobject_cast<QGridLayout*>(field->parentWidget()->layout()) : nullptr;
    if (!grid) return false;
    // The position starts at -1 because getItemPosition leaves it untouched for a field that is
    // not in this grid; no cell matches then and the answer stays false.
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(field), &row, &column, &rows, &columns);
    // isVisibleTo asks whether the label would show together with the dialog, so a unit in a
    // hidden group does not count. The unit may be part of a longer text.
    const auto says = [&](int r, int c) {
        QLayoutItem* item = grid->itemAtPosition(r, c);
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        return label && label->isVisibleTo(&dialog) && label->text().contains(unit);
    };
    // The whole row is searched, since the unit may stand on either side of the field; only then
    // is the field's column head tried.
    for (int c = 0; c < grid->columnCount(); ++c)
        if (says(row, c)) return true;
    return says(0, column);
}

// Fixture for dialogs built without a running program: it owns a two-axis machine and a tool
// library and hands both to the global accessors for the length of one test.
class LatheDialogLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;
        // Axis 0 is Z and axis 1 is X, so every position pair in these tests is given in that
        // order.
        context.axisCount = 2;
        context.axes[0].letter = 'Z';
        context.axes[1].letter = 'X';
        context.axes[0].stroke = context.axes[1].stroke = 6;
        context.turret = new TurretState;
        // The globals only point at the fixture's members, so they have to be set before a dialog
        // is built and cleared again in TearDown.
        SetMachineContext(&context);
        library = CTToolLibrary::Create();
        SetLatheToolLibrary(&library);
        // Tools 3 and 5 both name station 2, so the station alone does not decide which one is
        // mounted; the turret configurations below put tool 3 there.
        const struct {
            const char* name;
            int station;
            std::vector<ToolPoint> outline;
        } tools[] = {{"Turning", 1, {{0, 0}, {0.3, 0.05}, {0.3, 0.15}, {0, 0.15}}},
                     {"Facing", 3, {{0, 0}, {0.15, 0.3}, {0, 0.3}}},
                     {"Threading", 2, {{0, 0}, {0.05, 0.09}, {-0.05, 0.09}}},
                     {"Drill", 4, {{0, 0}, {0.6, 0}, {0.6, 0.25}, {0, 0.25}}},
                     {"Boring bar", 2, {{0, 0}, {0.5, 0.02}, {0.5, 0.1}, {0, 0.08}}}};
        // Tool numbers start at 1 and the table at 0, so tool 3 is tools[2], "Threading".
        for (int n = 1; n <= 5; ++n) {
            LatheToolRecord tool;
            tool.defined = true;
            tool.name = tools[n - 1].name;
            tool.station = tools[n - 1].station;
            tool.outline = tools[n - 1].outline;
            library.Server()->SetTool(n, tool);
        }
    }
    void TearDown() override
    {
        // Both globals are cleared before the turret is deleted, so nothing can reach it through
        // them afterwards.
        SetLatheToolLibrary(nullptr);
        SetMachineContext(nullptr);
        delete context.turret;
        context.turret = nullptr;
    }
    void Look(QWidget& dialog, const QString& name) { LookAtDialog(dialog, name); }
    MachineContext context;
    CTToolLibrary library;
};

TEST_F(LatheDialogLook, TurretDialogs)
{
    // Each place in the list is a station and each value a tool number: station 2 holds tool 3 and
    // station 3 holds tool 2. The zeros name none of the five tools.
    CDlgTurretCfg configure({1, 3, 2, 4, 0, 0, 0, 0});
    Look(configure, "configure-turret");
    // The flag is stored before the dialog is built, so the picture shows the turret as homed.
    context.turret->homed.store(1);
    CDlgOperateTurret operate(&context);
    Look(operate, "operate-turret");
    CDlgTurretSetHome home(3);
    Look(home, "set-turret-home");
    CDlgATCStationTool station(CDlgATCStationTool::TurretStation{1}, 0);
    Look(station, "turret-station-tool");
}

TEST_F(LatheDialogLook, SetupToolTurretOfBothLathes)
{
    // The last argument chooses the edition: true has the 3D window, and with it the position
    // fields; false is tried at the end of the test.
    CDlgSetupTT2 zorlathe(&context, nullptr, true);
    Look(zorlathe, "setup-tool-post");
    // One dialog gives two pictures: the tool post as it opens, then the turret once the switch is
    // clicked.
    zorlathe.EnableBox()->click();
    zorlathe.SelectStation(2);
    Look(zorlathe, "setup-tool-turret");
    CDlgSetupTT kavlathe(&context, nullptr, true);
    Look(kavlathe, "kavlathe-setup-tool-post");
    kavlathe.EnableBox()->click();
    Look(kavlathe, "kavlathe-setup-tool-turret");
    // The edition without the 3D window offers the switch alone.
    CDlgSetupTT2 plain(&context, nullptr, false);
    Look(plain, "setup-tool-turret-plain");
    EXPECT_FALSE(plain.TurretGroup()->isVisible());
    EXPECT_FALSE(plain.PostGroup()->isVisible());
}

// Both lathes are checked in both units, for the post and for the turret, because a position
// without its unit can be entered wrongly by a factor of 25.4.
TEST_F(LatheDialogLook, SetupToolTurretNamesTheUnitOfEveryPosition)
{
    // The Kavlathe has a Z and an X field for each of its eight stations, sixteen in all, while
    // the Zorlathe has a single pair that serves the selected station.
    std::vector<int> kavlatheStations;
    for (int s = 0; s < 8; ++s) {
        kavlatheStations.push_back(CDlgSetupTT::kStationZ[static_cast<std::size_t>(s)]);
        kavlatheStations.push_back(CDlgSetupTT::kStationX[static_cast<std::size_t>(s)]);
    }
    const auto check = [](QWidget& dialog, const std::vector<int>& ids, const QString& unit) {
        dialog.show();
        QCoreApplication::processEvents();
        for (int id : ids) {
            // The fields carry their control number as object name, which is how they are found
            // here.
            auto* field = dialog.findChild<QLineEdit*>(QString::number(id));
            // A missing field leaves only this lambda; the test goes on with the next dialog.
            ASSERT_NE(field, nullptr) << id;
            EXPECT_TRUE(UnitShownFor(dialog, field, unit)) << "field " << id << " has no " << unit.toStdString();
        }
        dialog.hide();
    };
    for (int units : {0, 1}) {
        // The unit is stored before the dialogs are built, and each pass builds new ones, so no
        // caption is left over from the other unit.
        context.units.store(units);
        const QString unit = units == 1 ? "mm" : "inch";
        SCOPED_TRACE(unit.toStdString());
        CDlgSetupTT2 zorlathe(&context, nullptr, true);
        // The post's fields are checked before the click and the stations' after it, because
        // UnitShownFor ignores labels that are hidden at that moment.
        check(zorlathe, {CDlgSetupTT2::kPostZ, CDlgSetupTT2::kPostX}, unit);
        zorlathe.EnableBox()->click();
        check(zorlathe, {CDlgSetupTT2::kStationZ, CDlgSetupTT2::kStationX}, unit);
        CDlgSetupTT kavlathe(&context, nullptr, true);
        check(kavlathe, {CDlgSetupTT::kPostZ, CDlgSetupTT::kPostX}, unit);
        kavlathe.EnableBox()->click();
        check(kavlathe, kavlatheStations, unit);
    }
    context.units.store(0);
}

TEST_F(LatheDialogLook, CoordinateSystemsAndSpindle)
{
    RegisterSettingsDialogs();  // the list texts of the coordinate systems
    // Seven entries for six systems: the user systems occupy 1 to 6, and entry 0 is not copied to
    // the dialog.
    context.coordSystems.assign(7, {});
    context.coordSystemCount = 6;
    context.coordSystems[2] = {-2.5, 1.5, 0, 0};
    CLatheDlgSetupCS systems(&context);
    // The dialog's rows start at 0, so coordSystems[2] with its -2.5 and 1.5 becomes table[1]. The
    // G92 offset follows as the seventh and last row.
    for (std::size_t row = 1; row < context.coordSystems.size(); ++row) systems.table.push_back(context.coordSystems[row]);
    systems.table.push_back(context.g92Offset);
    systems.active = 1;
    Look(systems, "lathe-coordinate-systems");
    context.maxSpindleSpeed = 2000;
    CDlgSpindle spindle(&context);
    spindle.UseLatheCaptions();
    // The first callback reports the gear range, the second receives a change and answers true, so
    // the dialog can be drawn with no control behind it.
    spindle.ShowGearRange({[] { return false; }, [](bool) { return true; }});
    Look(spindle, "kavlathe-spindle");
}

// The Zorlathe at 1024 x 768 with its turret: the bar's station buttons show their tools, its context menu the
// turret's commands.
TEST_F(LatheDialogLook, ZorlatheWithItsTurretBar)
{
    // This test starts a whole program with its own machine and library, so the fixture's are
    // taken out of the globals first. The library member itself lives on and supplies the tools
    // copied below.
    SetMachineContext(nullptr);
    SetLatheToolLibrary(nullptr);
    RegisterSetupDialogs();
    RegisterSettingsDialogs();
    ShellRig rig(ProgramId::Zorlathe, 1);
    // Both settings are written before the program starts, so that it comes up with the turret
    // enabled and its bar shown.
    rig.WriteProgramIni("Settings", "EnableATC", "1");
    rig.WriteProgramIni("Settings", "ShowATC", "1");
    auto app = rig.Started({"-MT"});
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(IsTurretEnabled(), 1);
    // The program's own operator carries 1235 (the stations changed) to the main window.
    SetOperator(app->Operator());
    // The program's library gets the fixture's five tools before the configuration is applied, so
    // the station icons have outlines to draw.
    for (int n = 1; n <= 5; ++n) {
        LatheToolRecord tool;
        library.Server()->Tool(n, tool);
        GetLatheToolLibrary()->Server()->SetTool(n, tool);
    }
    MachineContext* machine = app->Control()->Context();
    // Stations count from 0 here: 2 is the third station, which is why AtcStation1 + 2 is expected
    // to be checked further down.
    machine->turret->currentStation.store(2);
    ApplyTurretConfiguration(machine, {1, 3, 2, 4, 0, 0, 0, 0});
    CMainFrame* frame = app->MainFrame();
    frame->resize(1024, 768);
    frame->show();
    QCoreApplication::processEvents();
    // Tool 3 sits at the second station, whose action is AtcStation1 + 1. The icons are compared
    // as images, by their pixels, and before UpdateAll, so the picture has to be there without
    // that refresh.
    const QImage threading = TurretToolIcon(3).pixmap(24, 24).toImage();
    EXPECT_EQ(frame->Commands().Action(cmd::AtcStation1 + 1)->icon().pixmap(24, 24).toImage(), threading);
    frame->Commands().UpdateAll();
    QToolBar* bar = frame->AtcBar();
    ASSERT_TRUE(bar->isVisible());
    // Stations 5 to 8 have no tool, yet their buttons need an icon as well.
    for (QAction* action : bar->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
        }
    }
    EXPECT_TRUE(frame->Commands().Action(cmd::AtcStation1 + 2)->isChecked());
    SaveLookPicture(*frame, "zorlathe-turret-1024x768");
    // Catches the context menu as it opens, notes its entries, and closes it so that the test can
    // go on without a user.
    struct MenuWatch final : QObject {
        QStringList texts;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* menu = qobject_cast<QMenu*>(watched);
            if (!menu || event->type() != QEvent::Show) return false;
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) texts << ShownText(a->text()).trimmed();
            // The timer waits until the Show event has been handled, so the menu is measured and
            // pictured once it is up. If the menu runs an event loop of its own, closing it here
            // lets the emit below return.
            QTimer::singleShot(0, menu, [menu] {
                ExpectTextsFit(*menu);
                SaveLookPicture(*menu, "turret-bar-menu");
                menu->close();
            });
            return false;
        }
    } watch;
    // The test holds no pointer to the menu, so the filter sits on the application, where the
    // events of all widgets pass.
    qApp->installEventFilter(&watch);
    emit bar->customContextMenuRequested(QPoint(4, 40));
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(watch.texts, (QStringList{"Configure Turret...", "Operate Turret...", "Station 1", "Station 2",
                                        "Station 3", "Station 4", "Station 5", "Station 6", "Station 7", "Station 8"}));
    // The global operator has pointed into the program since it started; the rig's own is put back
    // before the program object goes out of scope.
    app->ExitInstance();
    SetOperator(&rig.op);
}

}  // namespace
