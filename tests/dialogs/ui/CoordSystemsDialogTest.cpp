// Setup Coordinate Systems: the systems' offsets edited, dragged in the preview, made active, and used by the
// next run; the previews' mapping on any travel.
#include "DialogRig.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "core/machine/CControl.h"
#include "core/machine/CToolLibrary.h"
#include "dialogs/setup/CBtnCSXY.h"
#include "dialogs/setup/CDlgGoto.h"
#include "dialogs/setup/CDlgSetupCS.h"
#include "shell/base/CommandIds.h"

namespace {

using CoordSystemsDialog = DialogFixture;

// Sends one left-button event straight to the widget and returns after it is handled. As in Qt's
// own events, a move names no button but holds the left one, and a release names the left one but
// holds none.
void Mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = {})
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Only the press is sent, without a release, and it goes to the given widget whatever has the
// focus.
void Key(QWidget* widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A whole number of steps of 0.1 from the left (or bottom) edge of the travel.
bool OnStep(double value, double stroke)
{
    // With a stroke of 6 the value -0.4 is 5.6 from the edge, 56 steps, while 0.37 gives 63.7 and
    // fails. The tolerance is needed because 0.1 has no exact binary form.
    const double steps = (value + stroke) / 0.1;
    return std::fabs(steps - std::round(steps)) < 1e-6;
}

// Checks the arithmetic behind the previews without a dialog: offset to pixel, pixel to offset,
// and the snapping of a dragged offset.
TEST(CoordSystemPreview, MapsEveryTravelWithoutDividingByZero)
{
    // A stroke of 6 means a travel from -6 to 6, so 12 units share 240 pixels, 20 for each: -3 is
    // 3 units from the edge and lands on pixel 60.
    const CSPreviewAxis axis = CSPreviewAxis::Make(6, 240);
    EXPECT_DOUBLE_EQ(axis.ToPixel(-6), 0);
    EXPECT_DOUBLE_EQ(axis.ToPixel(6), 240);
    EXPECT_DOUBLE_EQ(axis.ToPixel(-3), 60) << "below 0 is inside the picture";
    EXPECT_DOUBLE_EQ(axis.FromPixel(axis.ToPixel(1.25)), 1.25);
    // A travel that is zero, negative or not a number has no usable scale. Offsets then map to the
    // middle, 120 of 240, and a pixel still gives a finite offset, which snaps to 0.
    for (double stroke : {0.0, -2.0, std::nan("")}) {
        const CSPreviewAxis none = CSPreviewAxis::Make(stroke, 240);
        EXPECT_DOUBLE_EQ(none.ToPixel(3), 120) << stroke;
        EXPECT_TRUE(std::isfinite(none.FromPixel(17))) << stroke;
        EXPECT_DOUBLE_EQ(SnapOffset(none.FromPixel(17), none.minimum, none.span, 0.1), 0) << stroke;
    }
    // Snapping counts whole steps from the minimum and drops the rest: 0.37 is 63.7 steps from -6,
    // so 63 remain and give 0.3; -0.37 is 56.3 steps, so 56 remain and give -0.4. For 0.3 the
    // division can come out a hair under 63, and it still must not lose a step.
    const struct {
        double value, resolution, snapped;
    } snaps[] = {
        {0.37, 0.1, 0.3},        // whole steps from -6
        {-0.37, 0.1, -0.4},      // toward the left edge, not toward 0
        {0.3, 0.1, 0.3},         // a value on a step stays on it
        {9, 0.1, 6},             // held within the travel
        {-9, 0.1, -6},
        {0.37, 0, 0.37},         // no resolution: nothing snapped
        {0.37, -1, 0.37},
        {0.37, std::nan(""), 0.37},
    };
    for (const auto& s : snaps)
        EXPECT_NEAR(SnapOffset(s.value, -6, 12, s.resolution), s.snapped, 1e-9) << s.value << " " << s.resolution;
}

TEST_F(CoordSystemsDialog, ListsEachUserSystemThenTheWorkSystem)
{
    Start();
    // The number of systems is written between two starts, so the program that opens the dialog
    // has read it.
    rig->WriteProgramIni("CoordSys", "NumCoordSys", "3");
    Restart();
    // The callback is handed over before Run, because it has to act on the dialog while the
    // command that opens it is still under way.
    OnDialog<CDlgSetupCS>([](CDlgSetupCS& d) {
        QStringList lines;
        for (int i = 0; i < d.List()->count(); ++i) lines << d.List()->item(i)->text();
        EXPECT_EQ(lines, QStringList({"G54 - User CS 1", "G55 - User CS 2", "G56 - User CS 3", "Work CS"}));
        // The work system comes after the three user systems, so its row is 3. Being active
        // already, it cannot be made active again, and the button is disabled.
        EXPECT_EQ(d.List()->ActiveIndex(), 3) << "machine coordinates: the work system is active";
        EXPECT_FALSE(Ctl<QPushButton>(d, CDlgSetupCS::kMakeActive)->isEnabled());
        // Button 2 closes the dialog without keeping anything; button 1, used in other tests,
        // writes the edited table to the machine.
        Click(d, 2);
    });
    ASSERT_TRUE(Run(cmd::CoordSetup));
}

// Follows one edit all the way: from the dialog to the machine's table, to the settings across a
// restart, and into the end position of a run.
TEST_F(CoordSystemsDialog, AG55ChangeIsKeptAndTheNextRunEndsAtTheNewPlace)
{
    Start();
    OnDialog<CDlgSetupCS>([](CDlgSetupCS& d) {
        // Rows count from 0 and the machine's systems from 1, so row 1 is G55, coordSystems[2] and
        // the setting CS2.
        d.List()->setCurrentRow(1);
        Type(d, CDlgSetupCS::kFieldX, "1.5");
        Type(d, CDlgSetupCS::kFieldY, "-2.25");
        Type(d, CDlgSetupCS::kFieldZ, "-0.5");
        Click(d, CDlgSetupCS::kMakeActive);
        EXPECT_EQ(d.List()->ActiveIndex(), 1);
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::CoordSetup));
    EXPECT_EQ(context->currentCoordSystem.load(), 2);
    EXPECT_EQ(context->coordSystems[2], (Vector4{1.5, -2.25, -0.5, 0}));

    Restart();
    EXPECT_EQ(rig->ReadProgramIni("CoordSys", "CS2"), "1.5 -2.25 -0.5");
    // System 0 is selected first, so that the offset in the run comes from the program's G55 and
    // not from a choice left by the dialog.
    app->Control()->SelectCoordSystem(0);
    ASSERT_TRUE(RunProgram("G90 G55 G0 X1 Y1 Z0\n"));
    ASSERT_TRUE(WaitForRunEnd());
    // Machine position is the programmed position plus the offset: 1 + 1.5 = 2.5, 1 - 2.25 = -1.25
    // and 0 - 0.5 = -0.5.
    EXPECT_NEAR(Machine(0), 2.5, 1e-6);
    EXPECT_NEAR(Machine(1), -1.25, 1e-6);
    EXPECT_NEAR(Machine(2), -0.5, 1e-6);
}

TEST_F(CoordSystemsDialog, AnOffsetBeyondTheTravelIsRefusedAndCancelKeepsTheMachinesTable)
{
    Start();
    const double stroke = context->axes[0].stroke;
    OnDialog<CDlgSetupCS>([stroke](CDlgSetupCS& d) {
        d.List()->setCurrentRow(0);
        // The text is only set here; it is checked when another row is selected, and a refused
        // entry sends the selection back to its own row.
        Ctl<QLineEdit>(d, CDlgSetupCS::kFieldX)->setText(QString::number(stroke + 1));
        d.List()->setCurrentRow(2);
        EXPECT_EQ(d.List()->currentRow(), 0) << "the refused entry keeps its system";
        Ctl<QLineEdit>(d, CDlgSetupCS::kFieldX)->setText(QString::number(stroke));
        d.List()->setCurrentRow(2);
        EXPECT_EQ(d.List()->currentRow(), 2);
        // The accepted value is in the dialog's own table, which the cancel below discards.
        EXPECT_DOUBLE_EQ(d.table[0][0], stroke) << "on the limit is within it";
        Click(d, 2);
    });
    ASSERT_TRUE(Run(cmd::CoordSetup));
    // Exactly one message is expected: the entry one beyond the stroke raises it, the entry equal
    // to the stroke does not.
    const std::string range =
        QString("Please enter a number between %1 and %2.\n\nField: X").arg(-stroke).arg(stroke).toStdString();
    EXPECT_EQ(TextsOf(boxes), std::vector<std::string>{range});
    EXPECT_EQ(context->coordSystems[1], (Vector4{}));
}

// One dialog runs through the drag rules in turn, each step starting from the state the last one
// left, so the order of the events matters.
TEST_F(CoordSystemsDialog, DraggingSnapsHoldsToTheTravelFollowsShiftAndEscapePutsItBack)
{
    Start();
    // G54 and G55 are set well apart before the dialog opens, so that a press can hit only one of
    // them.
    context->coordSystems[1] = {0.5, 0.5, 0, 0};
    context->coordSystems[2] = {-1, -1, 0, 0};
    const double sx = context->axes[0].stroke, sy = context->axes[1].stroke;
    OnDialog<CDlgSetupCS>([sx, sy](CDlgSetupCS& d) {
        CBtnCSXY* preview = d.PreviewXY();
        EXPECT_DOUBLE_EQ(preview->DragResolution(), 0.1);
        // All moves of the first drag are measured from this pixel, the mark of G55 at (-1, -1).
        const QPointF g55 = preview->PointOf(-1, -1);
        // A press away from every origin drags nothing.
        Mouse(preview, QEvent::MouseButtonPress, g55 + QPointF(9, 0));
        EXPECT_FALSE(preview->Dragging());
        Mouse(preview, QEvent::MouseButtonRelease, g55 + QPointF(9, 0));

        // Pressed within 5 pixels: G55 is selected and follows the mouse in steps of 0.1 from the travel's edge.
        Mouse(preview, QEvent::MouseButtonPress, g55 + QPointF(3, 2));
        ASSERT_TRUE(preview->Dragging());
        EXPECT_EQ(d.List()->currentRow(), 1);
        // Pixels count downwards, so -23 moves the mark up and Y grows, as X does with +37.
        Mouse(preview, QEvent::MouseMove, g55 + QPointF(37, -23));
        const Vector4 moved = d.table[1];
        EXPECT_GT(moved[0], -1);
        EXPECT_GT(moved[1], -1);
        EXPECT_TRUE(OnStep(moved[0], sx)) << moved[0];
        EXPECT_TRUE(OnStep(moved[1], sy)) << moved[1];
        EXPECT_NEAR(Ctl<QLineEdit>(d, CDlgSetupCS::kFieldX)->text().toDouble(), moved[0], 1e-9);
        // Far beyond the picture: held at the travel's end.
        Mouse(preview, QEvent::MouseMove, QPointF(-500, preview->height() + 500));
        EXPECT_NEAR(d.table[1][0], -sx, 1e-9);
        EXPECT_NEAR(d.table[1][1], -sy, 1e-9);
        // With Shift only the axis the mouse moved more changes; the other keeps its value at the press.
        Mouse(preview, QEvent::MouseMove, g55 + QPointF(40, 6), Qt::ShiftModifier);
        EXPECT_GT(d.table[1][0], -1);
        EXPECT_DOUBLE_EQ(d.table[1][1], -1);
        Mouse(preview, QEvent::MouseMove, g55 + QPointF(6, -40), Qt::ShiftModifier);
        EXPECT_DOUBLE_EQ(d.table[1][0], -1);
        EXPECT_GT(d.table[1][1], -1);
        // Escape: the offsets of the press, exactly; the rest of the drag moves nothing.
        Key(preview, Qt::Key_Escape);
        EXPECT_FALSE(preview->Dragging());
        EXPECT_EQ(d.table[1], (Vector4{-1, -1, 0, 0}));
        // The button counts as still held, so this is what a user does who goes on moving after
        // Escape; neither the move nor the release may touch the table.
        Mouse(preview, QEvent::MouseMove, g55 + QPointF(30, 30));
        Mouse(preview, QEvent::MouseButtonRelease, g55 + QPointF(30, 30));
        EXPECT_EQ(d.table[1], (Vector4{-1, -1, 0, 0}));
        EXPECT_TRUE(d.isVisible()) << "Escape during a drag does not close the dialog";

        // A drag that ends with the button: kept.
        Mouse(preview, QEvent::MouseButtonPress, preview->PointOf(0.5, 0.5));
        EXPECT_EQ(d.List()->currentRow(), 0);
        // The target lies between two steps on purpose. With a stroke of 6, 2.04 is 80.4 steps
        // from the edge; 80 remain and X becomes 2.0.
        Mouse(preview, QEvent::MouseMove, preview->PointOf(2.04, 0.5));
        Mouse(preview, QEvent::MouseButtonRelease, preview->PointOf(2.04, 0.5));
        EXPECT_FALSE(preview->Dragging());
        EXPECT_NEAR(d.table[0][0], 2.0 + (sx - std::floor(sx * 10 + 1e-9) / 10), 1e-9);
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::CoordSetup));
    // After accepting, G55 still has the offsets from before its cancelled drag, while the
    // finished drag of G54 has reached the machine.
    EXPECT_EQ(context->coordSystems[2], (Vector4{-1, -1, 0, 0}));
    EXPECT_NE(context->coordSystems[1][0], 0.5);
}

TEST_F(CoordSystemsDialog, ADragResolutionOfZeroAndNegativeOffsetsStayWithinThePictures)
{
    Start();
    rig->WriteProgramIni("Defaults", "CSDragResolution", "0");
    // Three quarters of the stroke below 0: on a travel from -stroke to +stroke that is an eighth
    // of the height above the lower edge.
    context->coordSystems[1] = {0, 0, -context->axes[2].stroke * 0.75, 0};
    OnDialog<CDlgSetupCS>([](CDlgSetupCS& d) {
        EXPECT_DOUBLE_EQ(d.PreviewXY()->DragResolution(), 0.1) << "a damaged resolution falls back to 0.1";
        const double y = d.PreviewZ()->TickY(d.table[0][2]);
        // Pixels grow downwards, so a negative Z has to lie in the lower half, yet clear of the
        // bottom edge by more than 2 pixels.
        EXPECT_GT(y, d.PreviewZ()->height() / 2.0);
        EXPECT_LT(y, d.PreviewZ()->height() - 2);
        Click(d, 2);
    });
    ASSERT_TRUE(Run(cmd::CoordSetup));
}

// On a first start every user system stands at 0: the previews show each name where it can be read, none on another,
// the edited system's next to its mark; so too for systems near one another.
TEST_F(CoordSystemsDialog, NamesOfSystemsAtOnePlaceAreEachReadable)
{
    Start();
    for (const bool near : {false, true}) {
        SCOPED_TRACE(near ? "systems near one another" : "every system at 0");
        // The near case puts the systems at X 0.01 to 0.06, too close for names set at their marks
        // to stay apart.
        for (std::size_t i = 1; i <= 6; ++i) context->coordSystems[i] = {near ? 0.01 * double(i) : 0.0, 0, 0, 0};
        OnDialog<CDlgSetupCS>([](CDlgSetupCS& d) {
            ASSERT_TRUE(d.SelectSystem(2));   // G56 edited: its name goes next to the mark, the others round it
            // Both previews are asked through their common base, so the same checks serve for
            // each; the casts give the list a single element type.
            for (const TextCellSource* preview : {static_cast<const TextCellSource*>(d.PreviewXY()),
                                                  static_cast<const TextCellSource*>(d.PreviewZ())}) {
                const std::vector<TextCell> names = preview->TextCells();
                // Six user systems, six names: the work system has none in the pictures.
                ASSERT_EQ(names.size(), 6u);
                for (std::size_t a = 0; a < names.size(); ++a) {
                    // A room lower than a line of its font would cut the name. Each pair of rooms
                    // is then compared once, as b starts after a.
                    EXPECT_GE(names[a].room.height(), QFontMetrics(names[a].font).height()) << names[a].text.toStdString();
                    for (std::size_t b = a + 1; b < names.size(); ++b)
                        EXPECT_FALSE(names[a].room.intersects(names[b].room))
                            << names[a].text.toStdString() << " on " << names[b].text.toStdString();
                }
            }
            // The edited system's name right above its mark.
            const std::vector<TextCell> names = d.PreviewXY()->TextCells();
            const int editing = d.EditingIndex();
            ASSERT_GE(editing, 0);
            const auto row = static_cast<std::size_t>(editing);
            const QPointF mark = d.PreviewXY()->PointOf(d.table[row][0], d.table[row][1]);
            const auto edited = std::find_if(names.begin(), names.end(),
                                             [&](const TextCell& c) { return c.text == d.SystemName(editing); });
            ASSERT_NE(edited, names.end());
            // The name's room should end 7 pixels above the mark; 2 pixels of play allow for
            // rounding.
            EXPECT_LE(std::fabs(edited->room.bottom() - (mark.y() - 7)), 2) << edited->room.bottom() << " " << mark.y();
            Click(d, 2);
        });
        ASSERT_TRUE(Run(cmd::CoordSetup));
    }
}

// Passes one system's offsets through all the buttons that fill the fields, and accepts at the end
// to see what reaches the machine.
TEST_F(CoordSystemsDialog, CurrentPosZeroCopyAndPasteFillTheSelectedSystem)
{
    Start();
    ASSERT_NE(app->ToolLibrary(), nullptr);
    // A tool with a height is made current so that Current Pos has something to take off Z.
    app->ToolLibrary()->GetTool(3).height = 1.5;
    context->currentTool = 3;
    context->axes[0].position = 1.25;
    context->axes[1].position = -0.75;
    context->axes[2].position = -2;
    OnDialog<CDlgSetupCS>([](CDlgSetupCS& d) {
        d.List()->setCurrentRow(0);
        Click(d, CDlgSetupCS::kCurrentPos);
        // X and Y are the machine's position as it is; Z is the position less the tool's height,
        // -2 - 1.5 = -3.5.
        EXPECT_EQ(d.table[0], (Vector4{1.25, -0.75, -3.5, 0}));
        EXPECT_EQ(Ctl<QLineEdit>(d, CDlgSetupCS::kFieldZ)->text(), "-3.5");
        // Paste is disabled until something has been copied, so Copy has to come first.
        EXPECT_FALSE(Ctl<QPushButton>(d, CDlgSetupCS::kPaste)->isEnabled());
        Click(d, CDlgSetupCS::kCopy);
        d.List()->setCurrentRow(4);
        Click(d, CDlgSetupCS::kPaste);
        EXPECT_EQ(d.table[4], d.table[0]);
        // Zero clears the offsets just pasted, so the machine ends with row 0 filled and row 4,
        // its system 5, empty.
        Click(d, CDlgSetupCS::kZero);
        EXPECT_EQ(d.table[4], (Vector4{}));
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::CoordSetup));
    EXPECT_EQ(context->coordSystems[1], (Vector4{1.25, -0.75, -3.5, 0}));
    EXPECT_EQ(context->coordSystems[5], (Vector4{}));
}

TEST_F(CoordSystemsDialog, GoToOffsetMakesTheSystemActiveAndMovesToItsOrigin)
{
    Start();
    // Within the soft limits: X homes at its negative end, Y and Z at their positive ends.
    context->coordSystems[3] = {1, -0.5, -0.25, 0};
    // Two dialogs follow from one command, so both callbacks are set up before Run. Go To ends the
    // first dialog by itself; no other button is clicked in it.
    OnDialog<CDlgSetupCS>([](CDlgSetupCS& d) {
        d.List()->setCurrentRow(2);
        Click(d, CDlgSetupCS::kGoTo);
    });
    OnDialog<CDlgGoto>([](CDlgGoto& d) {
        // The target is offered as 0, 0 because it counts from the origin of the system just made
        // active.
        EXPECT_EQ(Ctl<QLineEdit>(d, 1021)->text(), "0");
        EXPECT_EQ(Ctl<QLineEdit>(d, 1022)->text(), "0");
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::CoordSetup));
    // Row 2 is the machine's system 3. The move ends at its origin, so the machine positions equal
    // the offsets themselves, Z included.
    EXPECT_EQ(context->currentCoordSystem.load(), 3);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_NEAR(Machine(0), 1, 1e-6);
    EXPECT_NEAR(Machine(1), -0.5, 1e-6);
    EXPECT_NEAR(Machine(2), -0.25, 1e-6);
}

}  // namespace
