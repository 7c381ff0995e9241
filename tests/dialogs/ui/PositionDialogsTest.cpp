// Home, positions and backlash: the Setup menu's dialogs on the simulated mill.
#include "DialogRig.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdlib>
#include <string>

#include "core/base/GeomLib.h"
#include "core/language/ProgramText.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "dialogs/commands/SetupCommands.h"
#include "dialogs/setup/CDlgGoto.h"
#include "dialogs/setup/CDlgRefPt.h"
#include "dialogs/setup/CDlgSetBacklash.h"
#include "dialogs/setup/CDlgSetValue.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "shell/displays/CMachineInfoView.h"
#include "shell/displays/CWndPosView.h"
#include "tests/support/EventPump.h"

namespace {

using PositionDialogs = DialogFixture;

int g_wizardStarts = 0;

// The line the last list of lines ran (kept as the spare program text afterwards).
std::string LastLineRun(MachineContext* context)
{
    char line[256] = {};
    if (!context->spareProgram || GetProgramLine(context->spareProgram, 0, line) < 0) return {};
    return line;
}

TEST_F(PositionDialogs, SetCheckHomeOffersItsThreeActions)
{
    Start();
    ASSERT_FALSE(Homed());
    // Not homed: "&Move Home" cannot be chosen; "&Use Current" asks first and No leaves it unhomed.
    OnDialog<CDlgRefPt>([](CDlgRefPt& d) {
        EXPECT_FALSE(Ctl<QPushButton>(d, 1012)->isEnabled());
        Click(d, 1013);
    });
    Answer(AnswerNo);
    ASSERT_TRUE(Run(cmd::SetCheckHome));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("IMPORTANT:  Forcing the machine to be Homed can result in tool crashes.", 0), 0u);
    EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(Homed());
    OnDialog<CDlgRefPt>([](CDlgRefPt& d) { Click(d, 1013); });
    Answer(AnswerYes);
    ASSERT_TRUE(Run(cmd::SetCheckHome));
    EXPECT_TRUE(Homed());

    // Homed: "&Move Home" runs the reference check "G27", which takes the machine to its reference point.
    context->axes[0].position = 0.2;
    OnDialog<CDlgRefPt>([](CDlgRefPt& d) {
        EXPECT_TRUE(Ctl<QPushButton>(d, 1012)->isEnabled());
        Click(d, 1012);
    });
    ASSERT_TRUE(Run(cmd::SetCheckHome));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_NEAR(Machine(0), context->refPointPos[0], 1e-6);
    EXPECT_TRUE(Homed());

    // "Set &Home" opens the reference-point wizard with the wizard flags set; without one (the programs that
    // have none) it homes by "G28".
    SetHomed(context, 0);
    SetReferenceWizard(nullptr);
    OnDialog<CDlgRefPt>([](CDlgRefPt& d) { Click(d, 1010); });
    ASSERT_TRUE(Run(cmd::SetCheckHome));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(Homed());
    SetReferenceWizard([](CWKAV32App&) { ++g_wizardStarts; });
    OnDialog<CDlgRefPt>([](CDlgRefPt& d) { Click(d, 1010); });
    ASSERT_TRUE(Run(cmd::SetCheckHome));
    SetReferenceWizard(nullptr);
    EXPECT_EQ(g_wizardStarts, 1);
    EXPECT_EQ(app->AppFlags() & (kAppWizardOpen | kAppRefWizardOpen), kAppWizardOpen | kAppRefWizardOpen);
    frame->Commands().UpdateAll();
    EXPECT_FALSE(frame->Commands().State(cmd::SetCheckHome).enabled) << "no second start while the wizard is open";
    app->ClearAppFlags(kAppWizardOpen | kAppRefWizardOpen);
}

TEST_F(PositionDialogs, GoToRunsOneAbsoluteLineInTheUnitInForce)
{
    Start();
    // Program coordinates: G54 shifted, and tool 1 (0.5 high) in the spindle.
    context->coordSystems[1] = {0.5, -0.25, -0.5, 0};
    app->Control()->SelectCoordSystem(1);
    context->currentTool = 1;
    ApplyActiveOffsets(context);
    const Vector4 offset = context->activeOffset;

    // A program that ends in incremental millimetres.
    ASSERT_TRUE(RunProgram("G21 G91 G0 X5\n"));
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(context->units.load(), 1);
    OnDialog<CDlgGoto>([](CDlgGoto& d) {
        Type(d, 1021, "25.4");
        Type(d, 1022, "-6.35");
        Type(d, 1023, "-2.54");
        Type(d, CDlgGoto::kFeedField, "5080");
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::GoToPosition));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(LastLineRun(context), "G90 G21 G1 X25.4 Y-6.35 Z-2.54 F5080");
    EXPECT_NEAR(Machine(0), 1.0 + offset[0], 1e-6);
    EXPECT_NEAR(Machine(1), -0.25 + offset[1], 1e-6);
    EXPECT_NEAR(Machine(2), -0.1 + offset[2], 1e-6);
    EXPECT_EQ(rig->ReadProgramIni("Settings", "GotoFeed"), "200");

    // The other unit, again left incremental; a rapid, the feed remembered.
    ASSERT_TRUE(RunProgram("G20 G91 G0 X0.1\n"));
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(context->units.load(), 0);
    OnDialog<CDlgGoto>([](CDlgGoto& d) {
        EXPECT_EQ(Ctl<QLineEdit>(d, CDlgGoto::kFeedField)->text(), "200");
        EXPECT_EQ(Ctl<QLabel>(d, 1025)->text(), "&X:");
        EXPECT_EQ(Ctl<QLabel>(d, 1003)->text(), "in");
        Type(d, 1021, "0.75");
        Type(d, 1022, "-0.125");
        Type(d, 1023, "0");
        Click(d, CDlgGoto::kRapidButton);
    });
    ASSERT_TRUE(Run(cmd::GoToPosition));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(LastLineRun(context), "G90 G20 G0 X0.75 Y-0.125 Z0");
    EXPECT_NEAR(Machine(0), 0.75 + offset[0], 1e-6);
    EXPECT_NEAR(Machine(1), -0.125 + offset[1], 1e-6);
    EXPECT_NEAR(Machine(2), offset[2], 1e-6);

    // Cancel moves nothing.
    OnDialog<CDlgGoto>([](CDlgGoto& d) { Click(d, 2); });
    const auto runs = OpenRunNumber();
    ASSERT_TRUE(Run(cmd::GoToPosition));
    EXPECT_EQ(OpenRunNumber(), runs);
}

TEST_F(PositionDialogs, SetPositionMakesTheTypedValuesTheProgramPosition)
{
    Start();
    context->axes[0].position = 0.25;
    OnDialog<CDlgSetPosition>([](CDlgSetPosition& d) {
        EXPECT_EQ(d.windowTitle(), "Set Position");
        EXPECT_EQ(Ctl<QLineEdit>(d, 1021)->text(), "0.25");
        EXPECT_TRUE(Ctl<QLineEdit>(d, 1021)->hasFocus());
        EXPECT_EQ(Ctl<QLineEdit>(d, 1021)->selectedText(), "0.25");
        EXPECT_FALSE(Ctl<QLineEdit>(d, 1024)->isVisible()) << "a three-axis mill has no fourth row";
        Type(d, 1021, "2*0.5");
        Type(d, 1022, "-3");
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::SetPosition));
    EXPECT_NEAR(Machine(0) - context->activeOffset[0], 1.0, 1e-9);
    EXPECT_NEAR(Machine(1) - context->activeOffset[1], -3.0, 1e-9);
    EXPECT_NEAR(Machine(0), 0.25, 1e-9) << "the machine did not move";

    // A four-axis machine shows the rotary row and is one row taller.
    CDlgSetPosition three(context);
    three.show();
    const int threeRows = three.height();
    context->axisCount = 4;
    context->axes[3].letter = 'A';
    CDlgSetPosition four(context);
    four.show();
    EXPECT_TRUE(Ctl<QLineEdit>(four, 1024)->isVisible());
    EXPECT_EQ(Ctl<QLabel>(four, 1028)->text(), "&A:");
    EXPECT_GT(four.height(), threeRows);
    context->axisCount = 3;
}

// Set Position as the operator checks it: values typed in millimetres or in inches read back as typed when the
// dialog opens again, at its decimals (8 in millimetres, 9 in inches), and an axis left alone keeps what it read.
// Then a zero put at the top of Z's travel by typing the machine's own Z there: a run to Z 0 stays inside the soft
// limit, and the next run starts. The machine's Z comes there as the sum of a Go To and the offset of the zero
// before, 4.19 + (0 - 8.29), one round-off (9e-16) above -4.1.
TEST_F(PositionDialogs, SetPositionReadsBackAsTypedAndAZeroAtTheTopOfZStaysInside)
{
    Start();
    using Texts = std::array<std::string, 3>;
    // The fields as the dialog opens with them (with WKAV_SCREENSHOTS naming a folder, the dialog is drawn there).
    const auto fields = [this](const char* shot = nullptr) {
        Texts texts;
        OnDialog<CDlgSetPosition>([&texts, shot](CDlgSetPosition& d) {
            for (int axis = 0; axis < 3; ++axis) texts[axis] = Ctl<QLineEdit>(d, 1021 + axis)->text().toStdString();
            if (const char* folder = std::getenv("WKAV_SCREENSHOTS"); folder && shot) {
                QDir().mkpath(folder);
                d.grab().save(QString::fromLocal8Bit(folder) + "/" + shot + ".png");
            }
            Click(d, 2);
        });
        EXPECT_TRUE(Run(cmd::SetPosition));
        return texts;
    };
    const auto set = [this](const std::array<const char*, 3>& typed) {
        OnDialog<CDlgSetPosition>([typed](CDlgSetPosition& d) {
            for (int axis = 0; axis < 3; ++axis)
                if (typed[axis]) Type(d, 1021 + axis, typed[axis]);
            Click(d, 1);
        });
        return Run(cmd::SetPosition);
    };
    ASSERT_EQ(Machine(2), 0.0) << "a new machine stands at the top of its Z travel";
    ASSERT_EQ(context->axes[2].softLimitPos, 0.0);

    ASSERT_TRUE(Run(cmd::Metric));
    const Texts metric = fields();
    ASSERT_TRUE(set({"10", "25.4", nullptr}));
    EXPECT_EQ(fields(), (Texts{"10", "25.4", metric[2]}));
    ASSERT_TRUE(Run(cmd::Inch));
    ASSERT_TRUE(set({nullptr, "0.1", "-4.1"}));
    EXPECT_EQ(fields("set-position-inch"), (Texts{"0.393700787", "0.1", "-4.1"}));
    ASSERT_TRUE(Run(cmd::Metric));
    EXPECT_EQ(fields("set-position-mm"), (Texts{"10", "2.54", "-104.14"})) << "X, left alone in inches, is still 10 mm";
    ASSERT_TRUE(Run(cmd::Inch));

    // The zero of an earlier job, 8.29 below the top; the machine sent to machine Z -4.1 and Z -4.1 typed there.
    ASSERT_TRUE(set({nullptr, nullptr, "8.29"}));
    OnDialog<CDlgGoto>([](CDlgGoto& d) {
        Type(d, 1023, "4.19");
        Click(d, CDlgGoto::kRapidButton);
    });
    ASSERT_TRUE(Run(cmd::GoToPosition));
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_NEAR(Machine(2), -4.1, 1e-12) << ::testing::PrintToString(TextsOf(boxes));
    ASSERT_TRUE(set({nullptr, nullptr, "-4.1"}));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::size_t before = boxes.size();
        ASSERT_TRUE(RunProgram("G20 G90 G0 Z0\nM2\n"));
        ASSERT_TRUE(WaitForRunEnd());
        EXPECT_EQ(TextsOf({boxes.begin() + static_cast<std::ptrdiff_t>(before), boxes.end()}),
                  std::vector<std::string>{"Normal Program Stop"});
        EXPECT_LE(Machine(2), context->axes[2].softLimitPos) << "inside the soft limit";
    }
    EXPECT_EQ(fields()[2], "0");
}

// Set Position holds a value to 1000000 (99999999 typed becomes that); the position window and Machine Info then
// show it whole, in inches and in millimetres, and one too long for the row as marks nobody reads as a number,
// never as a smaller number (1000000 read "00.0000"). With WKAV_SCREENSHOTS naming a folder, the main window and
// Machine Info are drawn there with each.
TEST_F(PositionDialogs, SetPositionsLargestValuesReadWholeInThePositionWindowAndMachineInfo)
{
    Start();
    OnDialog<CDlgSetPosition>([](CDlgSetPosition& d) {
        Type(d, 1021, "99999999");
        Type(d, 1022, "-99999999");
        EXPECT_EQ(Ctl<QLineEdit>(d, 1021)->text(), "1000000");
        EXPECT_EQ(Ctl<QLineEdit>(d, 1022)->text(), "-1000000");
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::SetPosition));
    CWndPosView* view = frame->PositionView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Width(), 12) << "a first start's PosDispWidth";
    const auto reads = [this, view](const std::string& shot, const std::array<std::string, 2>& rows) {
        const bool shown = PumpEventsUntil([&] { return view->RowText(0) == rows[0] && view->RowText(1) == rows[1]; },
                                           5000);
        EXPECT_TRUE(shown) << view->RowText(0) << " / " << view->RowText(1);
        for (int axis = 0; axis < 2; ++axis)
            EXPECT_EQ(frame->MachineInfo()->AxisText(axis).toStdString(), rows[static_cast<std::size_t>(axis)]);
        // Machine Info's proportional font: each row is drawn whole in its room.
        for (const TextCell& cell : frame->MachineInfo()->TextCells()) {
            if (cell.text != QString::fromStdString(rows[0]) && cell.text != QString::fromStdString(rows[1])) continue;
            EXPECT_LE(QFontMetrics(cell.font).horizontalAdvance(cell.text), cell.room.width()) << cell.text.toStdString();
        }
        if (const char* folder = std::getenv("WKAV_SCREENSHOTS")) {
            QDir().mkpath(folder);
            const QString name = QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(shot);
            frame->window()->grab().save(name + ".png");
            frame->MachineInfo()->grab().save(name + "-machine-info.png");
        }
    };
    reads("position-large-inch", {"X 1000000 in", "Y-1000000 in"});
    ASSERT_TRUE(Run(cmd::Metric));
    reads("position-large-mm", {"X25400000 mm", "Y######## mm"});
    ASSERT_TRUE(Run(cmd::Inch));
}

TEST_F(PositionDialogs, BacklashUnhomesOnlyWhenADistanceChanges)
{
    Start();
    const struct {
        const char* name;
        int field;
        const char* text;
        bool homed;
    } cases[] = {
        {"feed only", CDlgSetBacklash::kFeedField, "12", true},
        {"a distance within the tolerance", 1021, "0.0102", true},
        {"a distance changed", 1022, "0.02", false},
        {"clamped to the largest distance", 1023, "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        context->backlash = {0.01, 0.01, 0.01, 0};
        context->backlashFeed = 10;
        SetHomed(context, 1);
        Answer(AnswerYes);  // "NOTE: If you change backlash distances, ..."
        OnDialog<CDlgSetBacklash>([&](CDlgSetBacklash& d) {
            EXPECT_EQ(d.windowTitle(), "Setup Backlash");
            Type(d, c.field, c.text);
            Click(d, 1);
        });
        ASSERT_TRUE(Run(cmd::Backlash));
        EXPECT_EQ(boxes.back().text.rfind("NOTE: If you change backlash distances", 0), 0u);
        EXPECT_EQ(Homed(), c.homed);
    }
    EXPECT_NEAR(context->backlash[2], 0.05, 1e-12) << "MaxBacklashDist";
    EXPECT_NEAR(context->backlashFeed, 10, 1e-12);

    // No to the question: no dialog, nothing changes.
    SetHomed(context, 1);
    Answer(AnswerNo);
    ASSERT_TRUE(Run(cmd::Backlash));
    EXPECT_TRUE(Homed());
}

}  // namespace
