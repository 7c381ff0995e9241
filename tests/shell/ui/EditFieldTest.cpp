// The control programs' numeric edit fields: how a value shows (decimals, trailing zeros, millimetres,
// degrees), how an entry reads (expressions, the leading number, an empty field, clamping), the invalid
// entry that keeps a dialog open, and the axis labels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>

#include "core/base/AppProfile.h"
#include "core/context/MachineContext.h"
#include "core/testing/RecordingOperator.h"
#include "shell/base/ShellUtilities.h"
#include "shell/widgets/CDlgBase.h"
#include "shell/widgets/CSmartEditSite.h"
#include "tests/support/QtTestMain.h"
#include "tests/shell/state/TempFolder.h"

namespace {

constexpr int kField = 1108;
constexpr double kDpi = 50;  // machine units of a rotary axis: 1 unit shows as 50 degrees

// A dialog with one field whose limits and decimals the test sets.
class FieldDialog : public CDlgBase {
public:
    explicit FieldDialog(MachineContext* context, const AppProfile* profile = nullptr) : CDlgBase(0)
    {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kField));
        InitSite(this, context, profile);
    }
    double GetMaxValue(int) const override { return high; }
    double GetMinValue(int) const override { return low; }
    int GetPrecision(int id) const override { return precision >= 0 ? precision : CDlgBase::GetPrecision(id); }
    bool DoDataExchange(bool save) override { return DDX_SmartEdit(save, kField, target); }
    // Types the text and leaves the field.
    void Leave(const QString& text)
    {
        edit->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }

    QLineEdit* edit;
    double high = 1e6;
    double low = -1e6;
    int precision = -1;
    double target = 0;
};

struct EditFields : ::testing::Test {
    EditFields() : scoped(op) { TestApplication(); }
    RecordingOperator op;
    ScopedOperator scoped;
    MachineContext context;
};

TEST_F(EditFields, ValuesShowInTheirUnitsWithoutTrailingZeros)
{
    context.degreesPerUnit = kDpi;
    struct Case {
        int flags;
        bool metric;
        int precision;   // -1: the site's (4)
        double value;
        const char* shown;
    } cases[] = {
        {CSmartEditSite::kLength, false, -1, 1.0, "1"},
        {CSmartEditSite::kLength, true, -1, 1.0, "25.4"},         // three decimals in millimetres
        {CSmartEditSite::kLength, true, -1, 10.0, "254"},
        {CSmartEditSite::kLength, true, 1, 10 / 25.4, "10"},      // one decimal fewer: none, nothing cut
        {CSmartEditSite::kLength, false, -1, 1.23456, "1.2346"},
        {CSmartEditSite::kLength, true, -1, 0.0001, "0.003"},
        {0, true, -1, 2.5, "2.5"},                                 // a plain number is never converted
        {CSmartEditSite::kAngle, true, -1, 1.23456, "61.73"},     // degrees, angle precision 2
        {CSmartEditSite::kLength, false, -1, -0.00001, "0"},      // no "-0"
        {CSmartEditSite::kLength, false, -1, 120.0, "120"},       // zeros before the point stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        context.units.store(c.metric ? 1 : 0);
        FieldDialog dialog(&context);
        dialog.precision = c.precision;
        dialog.AddField(kField, c.flags, c.value);
        EXPECT_EQ(dialog.edit->text(), c.shown);
    }
}

TEST_F(EditFields, PrecisionsComeFromTheProgramIni)
{
    const TempFolder folder;
    AppProfile profile(folder.path, "ZORMILL.INI", "WZORMILL");
    profile.WriteProfileInt("Defaults", "ValueDispPrec", 2);
    profile.WriteProfileInt("Defaults", "AngleDispPrec", 12);  // held to a single digit
    context.degreesPerUnit = 1;
    FieldDialog dialog(&context, &profile);
    EXPECT_EQ(dialog.ValuePrecision(), 2);
    EXPECT_EQ(dialog.AnglePrecision(), 9);
    dialog.AddField(kField, CSmartEditSite::kLength, 1.23456);
    EXPECT_EQ(dialog.edit->text(), "1.23");
}

TEST_F(EditFields, EntriesReadAsExpressionsOrLeadingNumbersAndAreHeldInRange)
{
    context.degreesPerUnit = kDpi;
    struct Case {
        int flags;
        bool metric;
        const char* typed;
        double stored;
        const char* shownAfter;
    } cases[] = {
        {CSmartEditSite::kLength | CSmartEditSite::kExpression, false, "2*3", 6, "6"},
        {CSmartEditSite::kLength, false, "2*3", 2, "2"},           // no expressions: the leading number
        {CSmartEditSite::kLength, false, "abc", 0, "0"},           // no number at all
        {CSmartEditSite::kLength, false, "nan", 0, "0"},
        {CSmartEditSite::kLength, false, " 1.5e1x", 15, "15"},
        {CSmartEditSite::kLength, true, "25.4", 1, "25.4"},
        {CSmartEditSite::kLength | CSmartEditSite::kExpression, true, "10*2", 20 / 25.4, "20"},
        {CSmartEditSite::kAngle, false, "100", 2, "100"},          // degrees read back in machine units
        {CSmartEditSite::kLength, false, "2000000", 1e6, "1000000"},
        {CSmartEditSite::kLength, false, "-2000000", -1e6, "-1000000"},
        {CSmartEditSite::kLength, false, "", 7, "7"},              // an empty field keeps its value
        {CSmartEditSite::kLength, false, "   ", 7, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        context.units.store(c.metric ? 1 : 0);
        FieldDialog dialog(&context);
        dialog.AddField(kField, c.flags, 7);
        dialog.Leave(c.typed);
        EXPECT_NEAR(dialog.Value(kField), c.stored, 1e-9);
        EXPECT_EQ(dialog.edit->text(), c.shownAfter);
        EXPECT_FALSE(dialog.Field(kField)->changed);
    }
    EXPECT_TRUE(op.Boxes().empty());  // clamping says nothing
}

TEST_F(EditFields, ALimitOfTheDialogClampsAndShowsAtOnce)
{
    FieldDialog dialog(&context);
    dialog.low = 0.5;
    dialog.high = 2;
    dialog.AddField(kField, CSmartEditSite::kLength | CSmartEditSite::kExpression, 1);
    dialog.edit->setText("0.1");
    EXPECT_EQ(dialog.ReadField(kField), 0);
    EXPECT_DOUBLE_EQ(dialog.Value(kField), 0.5);
    EXPECT_EQ(dialog.edit->text(), "0.5");
    dialog.edit->setText("3");
    dialog.ReadField(kField);
    EXPECT_EQ(dialog.edit->text(), "2");
}

TEST_F(EditFields, AFieldThatRefusesItsRangeSaysSoAndKeepsTheDialogOpen)
{
    // Limits of 0.5 .. 2 inches on a metric machine: the message gives them in millimetres.
    context.units = 1;
    FieldDialog dialog(&context);
    dialog.low = 0.5;
    dialog.high = 2;
    dialog.target = 1;
    dialog.show();
    dialog.AddField(kField, CSmartEditSite::kLength | CSmartEditSite::kExpression | CSmartEditSite::kRefuseOutOfRange,
                    1);
    dialog.Leave("60");
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, "Please enter a number between 12.7 and 50.8.");
    EXPECT_DOUBLE_EQ(dialog.Value(kField), 1);
    EXPECT_EQ(dialog.edit->text(), "60");
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(op.Boxes().size(), 2u);
    EXPECT_DOUBLE_EQ(dialog.target, 1);
    // On a limit is within it.
    dialog.edit->setText("50.8");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NEAR(dialog.target, 2, 1e-12);
}

TEST_F(EditFields, AnInvalidExpressionIsShownOnLeavingAndKeepsTheOldValue)
{
    FieldDialog dialog(&context);
    dialog.AddField(kField, CSmartEditSite::kLength | CSmartEditSite::kExpression, 1.5);
    dialog.Leave("1/0");
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, "Divide By Zero");
    EXPECT_DOUBLE_EQ(dialog.Value(kField), 1.5);
    EXPECT_EQ(dialog.edit->text(), "1/0");  // the operator's text stays to be mended
    // Leaving again without a change says nothing more.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dialog.edit, &out);
    EXPECT_EQ(op.Boxes().size(), 1u);
    // Another window or a menu taking the focus is no leaving.
    dialog.edit->setText("5+");
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(dialog.edit, &away);
    EXPECT_EQ(op.Boxes().size(), 1u);
}

TEST_F(EditFields, OkStaysOpenWhileAFieldHoldsNoValidEntry)
{
    // Whether the entry was left first (its error shown) or typed and confirmed at once, OK never takes
    // the old value: a Go To must not drive to a position the operator did not mean.
    for (bool leftFirst : {false, true}) {
        SCOPED_TRACE(leftFirst ? "left first" : "OK at once");
        FieldDialog dialog(&context);
        dialog.target = 1.5;
        dialog.show();
        dialog.AddField(kField, CSmartEditSite::kLength | CSmartEditSite::kExpression, 1.5);
        const std::size_t before = op.Boxes().size();
        if (leftFirst)
            dialog.Leave("3+");
        else
            dialog.edit->setText("3+");
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_DOUBLE_EQ(dialog.target, 1.5);
        EXPECT_EQ(op.Boxes().size(), before + (leftFirst ? 2u : 1u));
        EXPECT_EQ(op.Boxes().back().text, "Missing Numbers");
        dialog.edit->setText("3+1");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(dialog.target, 4);
    }
}

TEST_F(EditFields, AnUntouchedFieldGivesItsExactValue)
{
    FieldDialog dialog(&context);
    dialog.AddField(kField, CSmartEditSite::kLength, 1.234567891);
    double value = 0;
    ASSERT_TRUE(dialog.DDX_SmartEdit(true, kField, value));
    EXPECT_DOUBLE_EQ(value, 1.234567891);
}

TEST_F(EditFields, TheSiteSeesAChangeBeforeTheDialogsOwnHandler)
{
    FieldDialog dialog(&context);
    dialog.AddField(kField, CSmartEditSite::kLength, 1);
    bool markedFirst = false;
    QObject::connect(dialog.edit, &QLineEdit::textChanged, &dialog,
                     [&] { markedFirst = dialog.Field(kField)->changed; });
    dialog.edit->setText("2");
    EXPECT_TRUE(markedFirst);
}

TEST_F(EditFields, AnUnregisteredControlIsExchangedAsAPlainNumber)
{
    FieldDialog dialog(&context);
    auto* plain = new QLineEdit(&dialog);
    plain->setObjectName("1200");
    double value = 2.5;
    ASSERT_TRUE(dialog.DDX_SmartEdit(false, 1200, value));
    EXPECT_EQ(plain->text(), "2.5");
    plain->setText("x");
    EXPECT_FALSE(dialog.DDX_SmartEdit(true, 1200, value));
    EXPECT_DOUBLE_EQ(value, 2.5);
}

TEST_F(EditFields, AxisLabelsNameTheMachinesAxesAndUnits)
{
    context.axisCount = 3;
    context.axes[2].letter = 'Z';
    context.units.store(1);
    FieldDialog dialog(&context);
    struct Case {
        const char* before;
        bool feedUnits;
        const char* after;  // nullptr: hidden
    } cases[] = {
        {".2l", false, "&Z:"},       {".3u", false, nullptr},  // no fourth axis here
        {".0u", false, "mm"},        {".0u", true, "mm/min"},  {".1f", false, "mm/min"},
        {".0.Depth", false, "Depth"}, {".0x", false, ".0x"},    {"Feed", false, "Feed"},
    };
    int id = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        auto* label = new QLabel(c.before, &dialog);
        label->setObjectName(QString::number(++id));
        dialog.ExpandAxisLabels({id}, c.feedUnits);
        if (c.after)
            EXPECT_EQ(label->text(), c.after);
        else
            EXPECT_TRUE(label->isHidden());
    }
    // A check box's text is rewritten as a label's is; a fourth axis is in degrees per minute.
    context.axisCount = 4;
    auto* box = new QCheckBox(".3f", &dialog);
    dialog.ExpandAxisLabels(QList<QWidget*>{box}, false);
    EXPECT_EQ(box->text(), "deg/min");
}

TEST(NumberTexts, UnsignedAndSignedEntries)
{
    const struct {
        const char* text;
        bool isUnsigned;
        bool isNumber;
    } cases[] = {
        {"", true, true},      {"12.5", true, true},  {".5", true, true},   {".", true, true},
        {"1.2.3", false, false}, {"+1", false, false}, {"1e3", false, false}, {"-", false, true},
        {"-2.5", false, true}, {"-.", false, true},   {"--2", false, false}, {"2-", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsUnsignedNumberText(c.text), c.isUnsigned);
        EXPECT_EQ(IsNumberText(c.text), c.isNumber);
    }
}

}  // namespace
