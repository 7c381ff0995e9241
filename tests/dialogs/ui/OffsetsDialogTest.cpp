// Setup Offsets: the 199 registers of the tool length compensation, changed in the list and written on OK.
#include "DialogRig.h"

#include <QListWidget>
#include <QPushButton>

#include "core/machine/MachineConfig.h"
#include "dialogs/setup/CDlgOffsets.h"
#include "shell/base/CommandIds.h"

namespace {

using OffsetsDialog = DialogFixture;

// Rows count from 0 and registers from 1, so row 4 holds register 5, which is `lengthOffsets[5]`.
// Changing the row also makes the list take over what was typed for the row being left.
void Select(CDlgOffsets& d, int row)
{
    Ctl<QListWidget>(d, CDlgOffsets::kList)->setCurrentRow(row);
}

TEST_F(OffsetsDialog, AValueChangedAndChangedBackWritesNothing)
{
    Start();
    context->lengthOffsets[5] = 0.5;
    OnDialog<CDlgOffsets>([](CDlgOffsets& d) {
        EXPECT_EQ(d.List()->count(), 199);
        EXPECT_EQ(d.List()->RowText(4), "5\t0.5");
        Select(d, 4);
        Type(d, CDlgOffsets::kValueField, "0.75");
        Select(d, 5);
        EXPECT_EQ(d.List()->RowText(4), "5\t0.75");
        Select(d, 4);
        EXPECT_EQ(Ctl<QLineEdit>(d, CDlgOffsets::kValueField)->text(), "0.75");
        // Typing the starting value again must clear the row's changed mark: 0.5 to 0.75 and back
        // to 0.5 counts as no change, so OK leaves kExtraOffsetsChanged clear.
        Type(d, CDlgOffsets::kValueField, "0.5");
        Select(d, 0);
        EXPECT_FALSE(d.List()->IsChanged(4));
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::Offsets));
    EXPECT_DOUBLE_EQ(context->lengthOffsets[5], 0.5);
    EXPECT_EQ(context->extraFlags.load() & kExtraOffsetsChanged, 0u);
}

TEST_F(OffsetsDialog, OkTakesTheTypedValueAndTheNextRunUsesIt)
{
    Start();
    ASSERT_TRUE(RunProgram("G90 G0 X0 Y0 Z0\nG43 H7 Z0\n"));
    ASSERT_TRUE(WaitForRunEnd());
    // The height G43 H7 reaches while register 7 is still 0. The same program runs again after the
    // change, so the difference between the two is the offset alone.
    const double before = Machine(2);

    // Typed, then OK at once: the value is stored without a change of row. Cancel drops everything.
    OnDialog<CDlgOffsets>([](CDlgOffsets& d) {
        Select(d, 6);
        Type(d, CDlgOffsets::kValueField, "-1.25");
        Click(d, 2);
    });
    ASSERT_TRUE(Run(cmd::Offsets));
    EXPECT_DOUBLE_EQ(context->lengthOffsets[7], 0);
    OnDialog<CDlgOffsets>([](CDlgOffsets& d) {
        Select(d, 6);
        // `setText` sends no `textEdited` signal, unlike typed keys, so OK has to store the value
        // without relying on that signal.
        Ctl<QLineEdit>(d, CDlgOffsets::kValueField)->setText("-1.25");
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::Offsets));
    EXPECT_DOUBLE_EQ(context->lengthOffsets[7], -1.25);
    EXPECT_NE(context->extraFlags.load() & kExtraOffsetsChanged, 0u);

    // Kept in the program INI across a restart, and the program's G43 H7 now ends 1.25 lower.
    Restart();
    EXPECT_EQ(rig->ReadProgramIni("Offsets", "Offset7"), "-1.25");
    EXPECT_DOUBLE_EQ(context->lengthOffsets[7], -1.25);
    ASSERT_TRUE(RunProgram("G90 G0 X0 Y0 Z0\nG43 H7 Z0\n"));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_NEAR(Machine(2), before - 1.25, 1e-6);
}

TEST_F(OffsetsDialog, CurrentZIsTheMachinesZLessItsOffsetInTheMachinesUnit)
{
    Start();
    // Unit 1 is millimetres, while the axis position stays in inches. With the active offset
    // cleared, (-1.0 - 0) * 25.4 gives -25.4, and the register keeps that millimetre figure.
    context->units = 1;
    context->axes[2].position = -1.0;
    context->activeOffset = {};
    OnDialog<CDlgOffsets>([](CDlgOffsets& d) {
        Select(d, 2);
        Click(d, CDlgOffsets::kCurrentZ);
        EXPECT_EQ(Ctl<QLineEdit>(d, CDlgOffsets::kValueField)->text(), "-25.4");
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::Offsets));
    EXPECT_DOUBLE_EQ(context->lengthOffsets[3], -25.4);
}

TEST_F(OffsetsDialog, AnEntryThatIsNoNumberKeepsTheDialogOpen)
{
    Start();
    OnDialog<CDlgOffsets>([](CDlgOffsets& d) {
        // "2+" is an unfinished expression, so OK reports the field and the dialog stays; "2*3"
        // evaluates to 6 and closes it. No row is selected here, so the value lands in the first
        // one, register 1.
        Ctl<QLineEdit>(d, CDlgOffsets::kValueField)->setText("2+");
        Click(d, 1);
        EXPECT_TRUE(d.isVisible());
        Ctl<QLineEdit>(d, CDlgOffsets::kValueField)->setText("2*3");
        Click(d, 1);
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_TRUE(Run(cmd::Offsets));
    EXPECT_EQ(TextsOf(boxes), std::vector<std::string>{"Missing Numbers\n\nField: Value"});
    EXPECT_DOUBLE_EQ(context->lengthOffsets[1], 6);
}

}  // namespace
