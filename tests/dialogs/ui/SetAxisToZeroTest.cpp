// Set Axis To Zero: the side the tool touches, the radius allowed for and the Z thickness, kept in
// "ZeroPosOffset", and the work position of the chosen axis that follows from them.
#include "DialogRig.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

#include "dialogs/setup/CDlgSetValue.h"
#include "dialogs/setup/CDlgZeroposAdv.h"
#include "shell/base/CommandIds.h"

namespace {

using SetAxisToZero = DialogFixture;

// The text a field shows, for comparing the number together with its formatting.
QString Text(CDlgZeroposAdv& d, int id)
{
    return Ctl<QLineEdit>(d, id)->text();
}

TEST_F(SetAxisToZero, AFirstUseOpensOnTheCentreOfXWithTheRadiusGreyed)
{
    Start();
    // The handler is registered before Run, because Run opens the dialog and returns once the
    // handler has closed it, with button 1 for OK or 2 for Cancel.
    OnDialog<CDlgZeroposAdv>([](CDlgZeroposAdv& d) {
        EXPECT_EQ(d.axis, 0);
        EXPECT_EQ(d.radiusSource, 0);
        EXPECT_EQ(d.xSide, 1);
        EXPECT_EQ(d.ySide, 1);
        EXPECT_TRUE(Ctl<QToolButton>(d, CDlgZeroposAdv::kSide1)->isChecked());
        EXPECT_FALSE(Ctl<QToolButton>(d, CDlgZeroposAdv::kSide2)->isChecked());
        EXPECT_FALSE(Ctl<QToolButton>(d, CDlgZeroposAdv::kSide1)->icon().isNull());
        // At the centre the tool's radius plays no part in the result, so its source and value
        // cannot be changed there.
        for (int id : {int(CDlgZeroposAdv::kUseToolRadius), int(CDlgZeroposAdv::kOtherValue),
                       int(CDlgZeroposAdv::kValueX)})
            EXPECT_FALSE(Ctl(d, id)->isEnabled()) << id;
        EXPECT_EQ(Text(d, CDlgZeroposAdv::kValueX), "0.0000");
        EXPECT_EQ(Text(d, CDlgZeroposAdv::kValueZ), "0.0000");
        EXPECT_EQ(Ctl<QGroupBox>(d, CDlgZeroposAdv::kGroup)->title(), "Configuring X Offset Value");

        // Z hides the sides and the radius and shows its own offset.
        Click(d, CDlgZeroposAdv::kAxisZ);
        // isVisibleTo asks whether the control itself has been hidden, whatever the state of the
        // dialog around it.
        EXPECT_FALSE(Ctl(d, CDlgZeroposAdv::kSide1)->isVisibleTo(&d));
        EXPECT_FALSE(Ctl(d, CDlgZeroposAdv::kUseToolRadius)->isVisibleTo(&d));
        EXPECT_TRUE(Ctl(d, CDlgZeroposAdv::kValueZ)->isVisibleTo(&d));
        EXPECT_TRUE(Ctl(d, CDlgZeroposAdv::kZPicture)->isVisibleTo(&d));
        EXPECT_EQ(Ctl<QGroupBox>(d, CDlgZeroposAdv::kGroup)->title(), "Configuring Z Offset Value");

        // Side 2 with Y chosen is Y's only; Cancel keeps neither.
        Click(d, CDlgZeroposAdv::kAxisY);
        Click(d, CDlgZeroposAdv::kSide2);
        // Each axis keeps its own side, so a click on a side button changes the chosen axis and
        // leaves the other one's side alone.
        EXPECT_EQ(d.ySide, 2);
        EXPECT_EQ(d.xSide, 1);
        EXPECT_TRUE(Ctl(d, CDlgZeroposAdv::kValueY)->isEnabled());
        Click(d, 2);
    });
    ASSERT_TRUE(Run(cmd::SetAxisToZero));
    EXPECT_EQ(rig->ReadProgramIni("ZeroPosOffset", "AxY"), "");
}

// OK checks a field even while it is hidden: the dialog opens on X, the bad text is in Z's field,
// and the refusal switches to Z and puts the focus there.
TEST_F(SetAxisToZero, ATextThatIsNoNumberKeepsTheDialogOnItsField)
{
    Start();
    const auto before = ProgramPosition(context);
    OnDialog<CDlgZeroposAdv>([](CDlgZeroposAdv& d) {
        Ctl<QLineEdit>(d, CDlgZeroposAdv::kValueZ)->setText("O.5");  // a letter O for the nought
        Click(d, 1);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.axis, 2) << "the refused field is brought into view with its axis";
        EXPECT_TRUE(Ctl(d, CDlgZeroposAdv::kValueZ)->hasFocus());
        // The refused OK left the dialog open, so Cancel has to close it before Run can return.
        Click(d, 2);
    });
    ASSERT_TRUE(Run(cmd::SetAxisToZero));
    EXPECT_EQ(TextsOf(boxes), std::vector<std::string>{"Please enter a number."});
    EXPECT_EQ(rig->ReadProgramIni("ZeroPosOffset", "UserOffsetAxZ"), "");
    // Compared exactly, since a refused answer must not move any axis at all.
    EXPECT_EQ(ProgramPosition(context), before);
}

// Each answer against the work position it gives; the other axes keep theirs.
TEST_F(SetAxisToZero, EachAnswerSetsItsAxisAndIsKeptForTheNextTime)
{
    Start();
    const double radius = GetToolDiameter(context->currentTool.load()) / 2;
    // With a radius of 0, side 2 would give the same position as the centre and its row would
    // prove nothing.
    ASSERT_GT(radius, 0) << "the sample tool has a diameter";
    const struct {
        // Control ids to click, where 0 means no click, as Z has neither side nor radius. A null
        // value leaves the field as it is.
        int axis, side, source;
        const char* value;
        // The chosen axis's work position afterwards. The centre gives 0, side 2 minus the radius,
        // side 3 plus the radius, and Z minus the thickness.
        double expected;
    } cases[] = {
        {CDlgZeroposAdv::kAxisX, CDlgZeroposAdv::kSide1, CDlgZeroposAdv::kUseToolRadius, nullptr, 0},
        {CDlgZeroposAdv::kAxisX, CDlgZeroposAdv::kSide2, CDlgZeroposAdv::kUseToolRadius, nullptr, -radius},
        {CDlgZeroposAdv::kAxisX, CDlgZeroposAdv::kSide3, CDlgZeroposAdv::kOtherValue, "0.3", 0.3},
        {CDlgZeroposAdv::kAxisY, CDlgZeroposAdv::kSide2, CDlgZeroposAdv::kOtherValue, "0.2", -0.2},
        {CDlgZeroposAdv::kAxisZ, 0, 0, "0.125", -0.125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.axis) + " side " + std::to_string(c.side));
        // Taken anew for each row, because the rows build on one another: the Y row must find X
        // still at the 0.3 set just before.
        const auto before = ProgramPosition(context);
        OnDialog<CDlgZeroposAdv>([c](CDlgZeroposAdv& d) {
            Click(d, c.axis);
            // The side comes before the source, because the radius controls are greyed while the
            // centre is chosen.
            if (c.side) Click(d, c.side);
            if (c.source) Click(d, c.source);
            const int field = c.axis == CDlgZeroposAdv::kAxisX   ? CDlgZeroposAdv::kValueX
                              : c.axis == CDlgZeroposAdv::kAxisY ? CDlgZeroposAdv::kValueY
                                                                 : CDlgZeroposAdv::kValueZ;
            if (c.value) Ctl<QLineEdit>(d, field)->setText(c.value);
            Click(d, 1);
        });
        ASSERT_TRUE(Run(cmd::SetAxisToZero));
        const auto after = ProgramPosition(context);
        // Turns the control id into an index of 0, 1 or 2, which relies on the ids of X, Y and Z
        // following one another in that order.
        const int axis = c.axis - CDlgZeroposAdv::kAxisX;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(after[static_cast<std::size_t>(i)], i == axis ? c.expected : before[static_cast<std::size_t>(i)],
                        1e-9)
                << "axis " << i;
    }
    // The last X row wins: side 3 has replaced the 2 kept by the row before it.
    EXPECT_EQ(rig->ReadProgramIni("ZeroPosOffset", "AxX"), "3");
    EXPECT_EQ(rig->ReadProgramIni("ZeroPosOffset", "AxY"), "2");

    // The next time opens on the kept sides and values.
    OnDialog<CDlgZeroposAdv>([](CDlgZeroposAdv& d) {
        EXPECT_EQ(d.xSide, 3);
        EXPECT_TRUE(Ctl<QToolButton>(d, CDlgZeroposAdv::kSide3)->isChecked());
        // Typed as 0.3 and shown again with four decimals.
        EXPECT_EQ(Text(d, CDlgZeroposAdv::kValueX), "0.3000");
        EXPECT_EQ(Text(d, CDlgZeroposAdv::kValueZ), "0.1250");
        Click(d, 2);
    });
    ASSERT_TRUE(Run(cmd::SetAxisToZero));
}

TEST_F(SetAxisToZero, AMillimetreMachineShowsAndReadsMillimetres)
{
    Start();
    // Set before the dialog opens, so that its unit label and its values are both in millimetres.
    context->units = 1;
    OnDialog<CDlgZeroposAdv>([](CDlgZeroposAdv& d) {
        EXPECT_EQ(Ctl<QLabel>(d, CDlgZeroposAdv::kZUnit)->text(), "mm");
        Click(d, CDlgZeroposAdv::kAxisZ);
        Ctl<QLineEdit>(d, CDlgZeroposAdv::kValueZ)->setText("25.4");
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::SetAxisToZero));
    // The offset is kept in inches whatever the machine's units: 25.4 mm is stored as 1 and turned
    // back into 25.4000 when the dialog opens again.
    EXPECT_EQ(rig->ReadProgramIni("ZeroPosOffset", "UserOffsetAxZ"), "1");
    OnDialog<CDlgZeroposAdv>([](CDlgZeroposAdv& d) {
        EXPECT_EQ(Text(d, CDlgZeroposAdv::kValueZ), "25.4000");
        Click(d, 2);
    });
    ASSERT_TRUE(Run(cmd::SetAxisToZero));
}

}  // namespace
