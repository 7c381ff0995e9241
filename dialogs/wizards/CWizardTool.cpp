/*
 * Measures tool lengths by jogging tool tips onto one surface and storing how far each machine Z
 * lies from the reference tool's. The pages share their state through CWizardTool: the selected
 * tool, its earlier height while a measurement is unfinished, the kept reference and a set of
 * flags that steers the page order and the closing question. A tool is selected, put in by a
 * one-line run, jogged to the surface and stored; then the wizard loops to the next tool or
 * finishes. During the measurement the tool's own height is out of force. OnCancel restores an
 * unfinished tool and saves or drops the changes.
 */
#include "dialogs/wizards/CWizardTool.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

#include "core/base/IOperator.h"
#include "core/base/StopCodes.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/machine/CToolLibrary.h"
#include "core/run/RunControl.h"
#include "core/toolchanger/AccessoryBoard.h"
#include "core/toolchanger/ToolChanger.h"
#include "dialogs/common/OperatingStrings.h"
#include "dialogs/tools/CListTools.h"
#include "platform/NumberText.h"
#include "platform/Profile.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/ShellStrings.h"

namespace {

constexpr int kToolChangePollMs = 500;
constexpr double kPlausibleHeight = 4;  // inches: a larger height is asked about first

// The jog pad holds a tool that the 3D cell stopped on the surface: the cell takes the first position after a
// touch without looking (its latch), so a step straight down from there could go into the work. A raise clears the
// latch, and every step down after it is looked at again.
constexpr const char* kTouchInTheCell =
    "In the 3D cell a jog stops when the tool meets the surface, at most one step above it, and the tool goes no "
    "further down from there. To come closer, choose a smaller step, raise the tool one step and step down again "
    "until it stops.";

// Two choices; the first is index 0.
QButtonGroup* Choices(QWidget* page, QVBoxLayout* column, std::pair<int, const char*> first,
                      std::pair<int, const char*> second, int initial)
{
    auto* group = new QButtonGroup(page);
    int index = 0;
    for (const auto& [id, text] : {first, second}) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), page);
        radio->setObjectName(QString::number(id));
        // The group's ids are the positions 0 and 1, and checkedId() returns these; the numbers
        // passed in serve as object names alone.
        group->addButton(radio, index++);
        column->addWidget(radio);
    }
    group->button(initial)->setChecked(true);
    return group;
}

std::string GeneralNumber(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
    return std::string(text, end);
}

// Without a context the answer is false, so values are then shown in inches.
bool Metric(const MachineContext* context)
{
    return context && context->units.load() == 1;
}

int AskYesNo(const std::string& text)
{
    return ::Operator().MessageBox({text, {}, MsgButtons::YesNo, MsgIcon::Question, 1});
}

// 262: a reference height to define, or one already defined.
class CWizTool1 final : public CWizardPage {
public:
    explicit CWizTool1(CWizardTool* sheet) : CWizardPage(sheet, 262, "Welcome to the Tool Setup Wizard"), wizard_(sheet)
    {
        auto* column = new QVBoxLayout(this);
        AddText("This wizard measures the heights of your tools against a reference height.\n\nThe reference "
                "height is where the tip of the reference tool touches a fixed surface, for instance the top of "
                "the vise or a gauge block. Each tool's height is then measured at the same place.",
                column);
        choice_ = Choices(this, column, {1271, "&I need to define a reference height"},
                          {1270, "I've already defined a &reference height"}, 0);
        column->addStretch(1);
    }
    void OnSetActive() override { Sheet()->SetWizardButtons(CWizardSheet::kNext); }
    int OnWizardNext() override
    {
        const bool define = choice_->checkedId() == 0;
        wizard_->SetFlags(CWizardTool::kDefineReference, define);
        // With a reference already defined, the pages that insert, jog and remove the reference
        // tool are skipped and the choice of a tool comes next.
        return define ? 0 : 267;
    }

private:
    CWizardTool* wizard_;
    QButtonGroup* choice_;
};

// 263: the reference tool to insert, or already in.
class CWizTool2 final : public CWizardPage {
public:
    explicit CWizTool2(CWizardTool* sheet) : CWizardPage(sheet, 263, "Reference Tool Options"), wizard_(sheet)
    {
        auto* column = new QVBoxLayout(this);
        AddText("The reference height is measured with the reference tool (tool 0) in the spindle.", column);
        choice_ = Choices(this, column, {1275, "&I need to insert the reference tool"},
                          {1274, "The &reference tool is already inserted"}, 0);
        column->addStretch(1);
    }
    void OnSetActive() override { Sheet()->SetWizardButtons(CWizardSheet::kBack | CWizardSheet::kNext); }
    int OnWizardNext() override
    {
        const bool inserted = choice_->checkedId() == 1;
        // Kept as a flag because the jog page's Back needs it later to know which page the
        // operator came from.
        wizard_->SetFlags(CWizardTool::kReferenceInserted, inserted);
        return inserted ? 265 : 0;
    }

private:
    CWizardTool* wizard_;
    QButtonGroup* choice_;
};

// 264: the reference tool put in.
class CWizTool3 final : public CWizToolChange {
public:
    explicit CWizTool3(CWizardTool* sheet)
        : CWizToolChange(sheet, 264, "Insert Reference Tool",
                         "Press Insert Reference Tool to insert the reference tool.  The machine will move to the tool "
                         "change position and will prompt you to insert the reference tool.",
                         "&Insert Reference Tool")
    {
    }
    // Checks the spindle again at Next, since the change run may have ended normally without a
    // tool being there. On a refusal the page stays, Next goes off and the insert button comes
    // back for another try.
    int OnWizardNext() override
    {
        // With a tool changer the spindle must report a tool.
        if (!IsAtcActive() || AccToolInSpindle() == 1) return 0;
        ::Operator().MessageBox({"You must insert a tool before you can continue", {}, MsgButtons::Ok, MsgIcon::Warning, 0});
        Sheet()->SetWizardButtons(CWizardSheet::kBack);
        Button()->setEnabled(true);
        return -1;
    }

protected:
    std::string Line() const override { return CWizardTool::ToolChangeLine(0, true); }
    QString Message() const override { return "Inserting Reference Tool..."; }
};

// 265: the reference tool jogged to the reference height, which becomes zero.
class CWizTool4 final : public CWizToolJog {
public:
    CWizTool4(CWizardTool* sheet, CMainFrame* frame)
        : CWizToolJog(sheet, 265, "Move Reference Tool to Reference Height", frame), wizard_(sheet)
    {
        auto* column = new QVBoxLayout(this);
        AddText(QString("Use the Jog Panel to move the tip of the reference tool down onto the reference surface, in "
                        "small steps as it comes close. ") +
                    kTouchInTheCell +
                    "\n\nPress Next when it touches: the present position becomes zero on every axis, X and Y as well "
                    "as Z. Afterwards set the work zero your programs need; the guide's page Setting tool heights "
                    "tells how to give the samples their zero back.",
                column);
        SetTouchesTheWork(true);
        column->addStretch(1);
    }
    // Mirrors the way in: an operator who said that the tool was already inserted never saw page
    // 264, so Back passes over it.
    int OnWizardBack() override { return wizard_->Flags(CWizardTool::kReferenceInserted) ? 263 : 264; }
    int OnWizardNext() override
    {
        CWKAV32App* app = CWKAV32App::Instance();
        // The reference is kept only after the zeroing has succeeded, and only on a machine with
        // at least three axes, because index 2 is read as Z.
        if (app && app->Control() && app->Control()->ZeroAllAxes()) {
            ::Operator().Beep();
            // Zeroing read the machine's position: the reference tool's tip is at this Z.
            if (const MachineContext* context = wizard_->Context(); context && context->axisCount >= 3)
                wizard_->KeepReferenceHeight(context->axes[2].position.load());
        }
        return 0;
    }

private:
    CWizardTool* wizard_;
};

// 271: the reference tool taken out.
class CWizTool4b final : public CWizToolChange {
public:
    explicit CWizTool4b(CWizardTool* sheet)
        : CWizToolChange(sheet, 271, "Remove Reference Tool",
                         "Press Remove Reference Tool to take the reference tool out.  The machine will move to the tool "
                         "change position and will prompt you to remove the reference tool.",
                         "&Remove Reference Tool")
    {
        Button()->setObjectName("1277");
    }

protected:
    std::string Line() const override { return CWizardTool::ToolChangeLine(0, false); }
    QString Message() const override { return "Removing Reference Tool..."; }
};

// 266: the reference height is set.
class CWizTool5 final : public CWizardPage {
public:
    explicit CWizTool5(CWizardTool* sheet) : CWizardPage(sheet, 266, "Reference Height Set")
    {
        auto* column = new QVBoxLayout(this);
        AddText("The reference height is set.\n\nPress Next to choose the first tool to measure.", column);
        column->addStretch(1);
    }
    void OnSetActive() override { Sheet()->SetWizardButtons(CWizardSheet::kBack | CWizardSheet::kNext); }
};

// 267: the tool to measure.
class CWizTool6 final : public CWizardPage {
public:
    explicit CWizTool6(CWizardTool* sheet) : CWizardPage(sheet, 267, "Select Tool to Set Up"), wizard_(sheet)
    {
        auto* column = new QVBoxLayout(this);
        AddText("Select the tool whose height you want to set, then press Next.", column);
        list_ = new CListTools(this);
        list_->setObjectName("1146");
        column->addWidget(list_, 1);
        if (sheet->Library()) {
            list_->Fill(sheet->Library(), CListTools::kDefinedOnly | CListTools::kFromOne);
            list_->SetShaftHeight(sheet->Library()->UpdateShaftHeight());
            list_->Rescale();
        }
        if (list_->count() > 0) list_->setCurrentRow(0);
    }
    void OnSetActive() override
    {
        Sheet()->SetWizardButtons(CWizardSheet::kBack | CWizardSheet::kNext);
        // Dropping the selection gives a tool whose measurement was left unfinished its earlier
        // height back, for instance after Back from the insert page.
        wizard_->SelectTool(0);
    }
    int OnWizardBack() override
    {
        // Tested first: once the loop has been entered, the page before this one is the result
        // page, even if a reference was defined earlier in the same wizard.
        if (wizard_->Flags(CWizardTool::kMoreTools)) return 270;
        return wizard_->Flags(CWizardTool::kDefineReference) ? 0 : 262;
    }
    int OnWizardNext() override
    {
        const int tool = list_->ToolNumberAt(list_->currentRow());
        // Tool 0 is the reference tool and is not measured here, so without a number above 0 the
        // page stays.
        if (tool <= 0) return -1;
        // The order matters. SelectTool writes a pending height into the tool selected before, so
        // the new tool must be in place before its own height is noted and the pending flag set;
        // the other way round, the old tool would get the new one's height.
        wizard_->SelectTool(tool);
        wizard_->SetPendingHeight(GetToolLengthOffset(tool));
        wizard_->SetFlags(CWizardTool::kHeightPending, true);
        return 0;
    }
    CListTools* List() const { return list_; }

private:
    CWizardTool* wizard_;
    CListTools* list_;
};

// 268: the tool put in (its height out of force for measuring).
class CWizTool7 final : public CWizToolChange {
public:
    explicit CWizTool7(CWizardTool* sheet)
        : CWizToolChange(sheet, 268, "Insert Tool to Set Up",
                         "Press Insert Tool to insert the tool.  The machine will move to the tool change position and "
                         "will prompt you to insert the tool.",
                         "&Insert Tool")
    {
    }
    void OnSetActive() override
    {
        CWizToolChange::OnSetActive();
        // Takes the tool's height out of force before the change, so that it is not applied when
        // the tool goes in and is jogged to the surface.
        wizard_->MeasureTool(wizard_->SelectedTool());
    }

protected:
    std::string Line() const override { return CWizardTool::ToolChangeLine(wizard_->SelectedTool(), true); }
    QString Message() const override { return QString("Inserting Tool %1...").arg(wizard_->SelectedTool()); }
    void OnChangeDone() override
    {
        // A tool changer must have put the very tool in.
        const MachineContext* context = wizard_->Context();
        // Without a changer the tool number cannot be compared with what a changer did, so a run
        // that ended normally is enough there.
        const bool inserted = !IsAtcActive() || (context && context->currentTool.load() == wizard_->SelectedTool());
        Sheet()->SetWizardButtons(inserted ? CWizardSheet::kBack | CWizardSheet::kNext : 0);
    }
};

// 269: the tool jogged to the reference height; how far it stands from there becomes its height.
class CWizTool8 final : public CWizToolJog {
public:
    CWizTool8(CWizardTool* sheet, CMainFrame* frame)
        : CWizToolJog(sheet, 269, "Move to Reference Height", frame), wizard_(sheet)
    {
        auto* column = new QVBoxLayout(this);
        AddText(QString("Use the Jog Panel to move the tip of the tool down onto the same reference surface, in small "
                        "steps as it comes close. ") +
                    kTouchInTheCell +
                    "\n\nPress Next when it touches: how far its tip stands above or below the reference height "
                    "becomes the tool's height, whatever work zero is in force.",
                column);
        SetTouchesTheWork(true);
        column->addStretch(1);
    }
    // Reads the touch position, turns it into a height and stores it. Returning -1 leaves the page
    // up with the height still pending, so the operator can jog again or cancel without losing the
    // old value.
    int OnWizardNext() override
    {
        MachineContext* context = wizard_->Context();
        if (!context) return -1;
        const int tool = wizard_->SelectedTool();
        // Refreshes the axis positions, so that the Z read next is where the tool stands now.
        UpdateMachinePosition(context);
        const double height = wizard_->MeasuredHeight(context->axes[2].position.load());
        // The limit is tested in inches on the size alone, so long and short tools are both asked
        // about. The question shows the unit in use: 4.5 inches reads as 114.3 on a metric
        // machine. Any answer other than Yes keeps the page.
        if (std::fabs(height) > kPlausibleHeight) {
            const double shown = Metric(context) ? height * 25.4 : height;
            if (AskYesNo("Are you sure you want to set this tool's height to " + GeneralNumber(shown) + "?") != AnswerYes)
                return -1;
        }
        wizard_->SetToolHeight(tool, height);
        // The pending flag must go once the height is stored; left on, the next SelectTool or
        // OnCancel would write the earlier height over the measured one. The stored flag makes
        // OnCancel deal with saving.
        wizard_->SetFlags(CWizardTool::kHeightPending, false);
        wizard_->SetFlags(CWizardTool::kHeightStored, true);
        return 0;
    }

private:
    CWizardTool* wizard_;
};

// 270: the height stored; more tools or done.
class CWizTool9 final : public CWizardPage {
public:
    explicit CWizTool9(CWizardTool* sheet) : CWizardPage(sheet, 270, "Setup Complete"), wizard_(sheet)
    {
        auto* column = new QVBoxLayout(this);
        result_ = AddText(QString(), column);
        result_->setObjectName("1273");
        value_ = new QLineEdit(this);
        value_->setObjectName("1272");
        value_->setReadOnly(true);
        value_->setMaximumWidth(140);
        column->addWidget(value_);
        AddText("This is how far the tool's tip stood above (positive) or below (negative) the reference height "
                "when you pressed Next. From now on the height is applied whenever this tool is in use: with its tip "
                "at the reference height the position window shows Z 0 as long as the work zero is there.",
                column);
        choice_ = Choices(this, column, {1276, "I want to set &more tool heights"},
                          {1277, "I'm &done setting up tools, for now"}, 1);
        column->addStretch(1);
        // The choice decides whether Next or Finish stands in the row, so the buttons follow each
        // click.
        connect(choice_, &QButtonGroup::idClicked, this, [this] { ShowButtons(); });
    }
    void OnSetActive() override
    {
        const int tool = wizard_->SelectedTool();
        result_->setText(QString("Tool length offset for tool %1 set to:").arg(tool));
        value_->setText(CWizardTool::HeightText(GetToolLengthOffset(tool), Metric(wizard_->Context())));
        ShowButtons();
    }
    int OnWizardBack() override
    {
        // Measuring starts over: the stored height goes out of force again. The pending value is
        // still the one noted when the tool was selected, so giving up after this restores that
        // height, not the one just measured.
        wizard_->MeasureTool(wizard_->SelectedTool());
        wizard_->SetFlags(CWizardTool::kHeightPending, true);
        return 0;
    }
    int OnWizardNext() override
    {
        wizard_->SetFlags(CWizardTool::kMoreTools, true);
        // This is the last page added, so 0 would lead nowhere; the loop needs the explicit id.
        return 267;
    }
    bool OnWizardFinish() override
    {
        // The sheet closes a finished wizard through OnCancel too; this flag tells it to save
        // without asking.
        wizard_->SetFlags(CWizardTool::kFinished, true);
        return true;
    }

private:
    void ShowButtons()
    {
        const bool more = choice_->checkedId() == 0;
        Sheet()->SetWizardButtons(CWizardSheet::kBack | (more ? CWizardSheet::kNext : CWizardSheet::kFinish));
    }

    CWizardTool* wizard_;
    QLabel* result_;
    QLineEdit* value_;
    QButtonGroup* choice_;
};

}  // namespace

// The order of the AddPage calls is the path taken when a page answers 0. It is not the order of
// the ids: 271 (reference tool out) stands between 265 and 266.
CWizardTool::CWizardTool(MachineContext* context, CToolLibrary* library, std::filesystem::path toolFile,
                         CMainFrame* frame)
    : CWizardSheet(Str(2184), frame), context_(context), library_(library), toolFile_(std::move(toolFile)), frame_(frame)
{
    setObjectName("CWizardTool");
    AddPage(new CWizTool1(this));
    AddPage(new CWizTool2(this));
    AddPage(new CWizTool3(this));
    AddPage(new CWizTool4(this, frame));
    AddPage(new CWizTool4b(this));
    AddPage(new CWizTool5(this));
    AddPage(new CWizTool6(this));
    AddPage(new CWizTool7(this));
    AddPage(new CWizTool8(this, frame));
    AddPage(new CWizTool9(this));
    resize(520, 420);
}

// Changes the selected tool, first giving the old one its earlier height back if its measurement
// was not completed. If tool 5 had 1.25 and the operator goes back before storing, SelectTool(0)
// writes 1.25 to tool 5 again and then selects none.
void CWizardTool::SelectTool(int tool)
{
    if (flags_ & kHeightPending) {
        SetToolHeight(tool_, pending_);
        flags_ &= ~kHeightPending;
    }
    tool_ = tool;
}

void CWizardTool::SetFlags(int bits, bool on)
{
    flags_ = on ? flags_ | bits : flags_ & ~bits;
}

// Stores a height in inches and ends the measuring state if it belongs to this tool, so that the
// height counts again. The offsets are applied last because they depend on both changes.
void CWizardTool::SetToolHeight(int tool, double height)
{
    if (library_) {
        library_->SetToolHeight(tool, height);
        if (library_->MeasuredTool() == tool) library_->SetToolMeasured(0);
    }
    if (context_) ApplyActiveOffsets(context_);
}

// Marks the tool as being measured and applies the offsets anew, so that its own height drops out.
// The mark is lifted by SetToolHeight for the same tool or by OnCancel.
void CWizardTool::MeasureTool(int tool)
{
    if (library_) library_->SetToolMeasured(tool);
    if (context_) ApplyActiveOffsets(context_);
}

// A reference taken while this wizard is open wins; otherwise the one kept in the tool file
// serves, so heights can be measured later against an earlier reference. An absent key gives no
// value, and so does text with anything after the number, such as "1.25x".
std::optional<double> CWizardTool::ReferenceHeight() const
{
    if (reference_) return reference_;
    const plat::Profile settings(toolFile_);
    if (!settings.HasKey(kReferenceSection, kReferenceKey)) return std::nullopt;
    const std::string text = settings.GetString(kReferenceSection, kReferenceKey);
    std::size_t used = 0;
    const std::optional<double> z = plat::ScanDouble(text, &used);
    // A damaged value is no reference: a height measured against it would be any number.
    if (!z || used != text.size() || !std::isfinite(*z)) return std::nullopt;
    return z;
}

// Keeps the reference in memory for this wizard and in the tool file for later ones. The memory
// copy comes first, so the measurements made now do not depend on the file.
void CWizardTool::KeepReferenceHeight(double machineZ)
{
    reference_ = machineZ;
    // Every digit: the heights measured later count from it to the last step of the jog.
    char text[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double;
    // that is at most 24 characters, so the buffer suffices.
    const auto end = std::to_chars(text, text + sizeof text, machineZ).ptr;
    const std::string_view value(text, static_cast<std::size_t>(end - text));
    plat::Profile(toolFile_).WriteString(kReferenceSection, kReferenceKey, value);
}

// The height is the difference of two machine Z values, so the work zero plays no part: with the
// reference at -6.5, a longer tool that touches at -4.25 gets 2.25, and a shorter one that touches
// at -7 gets -0.5. The fallback below does depend on the active Z offset.
double CWizardTool::MeasuredHeight(double machineZ) const
{
    if (const std::optional<double> reference = ReferenceHeight()) return machineZ - *reference;
    // No reference kept: the Z reading against the work zero in force, the selected tool's own offset out of force.
    return GetToolLengthOffset(tool_) + machineZ - (context_ ? context_->activeOffset[2] : 0.0);
}

// Shows a height without needless zeros: 2.5 inches is written as "2.50000" and cut to "2.5", or
// as "63.5" in metric. The fixed decimals guarantee a point, which stops the trimming, so
// "10.00000" ends as "10" and not "1". A tiny negative value rounds to "-0.00000" and is shown as
// "0".
QString CWizardTool::HeightText(double inches, bool metric)
{
    QString text = QString::number(metric ? inches * 25.4 : inches, 'f', metric ? 4 : 5);
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
    if (text == "-0") text = "0";
    return text;
}

// Builds the one program line that a change page runs. Inserting tool 5 gives M6T5, twenty spaces
// and Q1234; taking it out ends in Q4321 instead.
std::string CWizardTool::ToolChangeLine(int tool, bool insert)
{
    return "M6T" + std::to_string(tool) + std::string(20, ' ') + (insert ? "Q1234" : "Q4321");
}

// Runs when the wizard ends, by Cancel as well as by Finish. The earlier height of an unfinished
// tool goes back first, so that a save further down writes that height and not a half-done state.
// The question comes up only if a height was stored and the wizard was not finished.
void CWizardTool::OnCancel()
{
    if (flags_ & kHeightPending) {
        if (library_) library_->SetToolHeight(tool_, pending_);
        flags_ &= ~kHeightPending;
    }
    if (library_) library_->SetToolMeasured(0);
    if ((flags_ & kHeightStored) && library_) {
        // Any answer but No keeps the changes, so the measured heights are dropped only on an
        // explicit wish.
        const bool keep = (flags_ & kFinished) || AskYesNo("Do you want to keep the tool library changes you made?") != AnswerNo;
        if (keep) {
            if (!SaveToolLibrary(library_, toolFile_))
                ::Operator().MessageBox({"The tool library could not be saved to " + toolFile_.string() + ".", {},
                                         MsgButtons::Ok, MsgIcon::Error, 0});
        } else {
            // The library as its file holds it; should the file not load, the library in use stays.
            CToolLibrary stored;
            if (LoadToolLibrary(&stored, toolFile_)) *library_ = stored;
        }
    }
    // Comes last, so that the offsets in force match the library as it now is: restored, kept or
    // loaded again.
    if (context_) ApplyActiveOffsets(context_);
}

CWizToolChange::CWizToolChange(CWizardTool* sheet, int templateId, const QString& caption, const QString& text,
                               const QString& buttonText)
    : CWizardPage(sheet, templateId, caption), wizard_(sheet), wait_(new QTimer(this))
{
    auto* column = new QVBoxLayout(this);
    AddText(text, column);
    button_ = new QPushButton(buttonText, this);
    button_->setObjectName("1242");
    button_->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(button_);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    wait_->setInterval(kToolChangePollMs);
    connect(button_, &QPushButton::clicked, this, &CWizToolChange::RunChange);
    // Looks at the run at each tick and leaves it alone until the running flag is off and the
    // run's end is complete; then the result is evaluated once.
    connect(wait_, &QTimer::timeout, this, [this] {
        const MachineContext* context = wizard_->Context();
        if (context && (context->flags.load() & kFlagRunning)) return;
        // The stop code is known once the run's end is complete.
        if (run_ && !RunEnded(run_)) return;
        ChangeEnded();
    });
}

// Ends the wait and sets the page by how the run stopped. RunChange also calls it directly when no
// run was started; run_ is 0 then, so the stop code of some earlier run cannot pass for this
// one's.
void CWizToolChange::ChangeEnded()
{
    wait_->stop();
    if (run_ && LastRunStopCode() == kStopNormal) {
        OnChangeDone();
    } else {
        // The run ended with its own message (a limit, a stop, a refused line): the tool is not known to be in,
        // so Next stays off and the operator may try again once the cause is put right.
        Sheet()->SetWizardButtons(CWizardSheet::kBack);
        button_->setEnabled(true);
    }
    run_ = 0;
    // RunChange turned Cancel off; it comes back on either outcome, and with it Escape and the
    // close box.
    Sheet()->CancelButton()->setEnabled(true);
    Sheet()->activateWindow();
}

// Next stays off until a change has ended normally, so the page cannot be passed without one.
// Coming back to the page asks for a new change.
void CWizToolChange::OnSetActive()
{
    Sheet()->SetWizardButtons(CWizardSheet::kBack);
    button_->setEnabled(true);
}

bool CWizToolChange::Waiting() const
{
    return wait_->isActive();
}

// The plain result of a successful change. A page that must check the tool first overrides it.
void CWizToolChange::OnChangeDone()
{
    Sheet()->SetWizardButtons(CWizardSheet::kBack | CWizardSheet::kNext);
}

// Starts the page's line as a run and returns at once; the timer follows the run to its end while
// the windows keep working.
void CWizToolChange::RunChange()
{
    MachineContext* context = wizard_->Context();
    if (!context) return;
    // Checked before the buttons are touched, so a refusal leaves the page ready for another try.
    if (IsAtcActive() && !CheckAtcBeforeRun(context->toolChanger)) return;
    Sheet()->SetWizardButtons(0);
    // A disabled Cancel also blocks Escape and the close box, so the wizard cannot vanish while
    // the change it started is running.
    Sheet()->CancelButton()->setEnabled(false);
    button_->setEnabled(false);
    const uint64_t before = OpenRunNumber();
    // A new run number is required besides the call's success. If the number was 7 before and is 8
    // now, run 8 is ours; if it is still 7, nothing was opened and waiting on it would judge an
    // older run.
    const bool started = RunLineList(context, {Line()}, false) && OpenRunNumber() != before;
    run_ = started ? OpenRunNumber() : 0;
    if (!started) {
        ChangeEnded();
        return;
    }
    wait_->start();
    // The run's start clears the message bar: the text goes up once the line runs.
    if (CMainFrame* frame = wizard_->Frame(); frame && frame->MessageBar()) frame->MessageBar()->OnRunStatus(0, Message(), false);
}

void StartToolWizard(CWKAV32App& app)
{
    RegisterOperatingStrings();
    CMainFrame* frame = app.MainFrame();
    MachineContext* context = app.Control() ? app.Control()->Context() : nullptr;
    if (!frame || !context || !app.ToolLibrary()) return;
    // Set only after the checks above, so an early return leaves no flag behind; the window's
    // destruction clears it.
    app.SetAppFlags(kAppWizardOpen);
    auto* wizard = new CWizardTool(context, app.ToolLibrary(), app.ProgramIniPath(), frame);
    QObject::connect(wizard, &QObject::destroyed, &app, [&app] { app.ClearAppFlags(kAppWizardOpen); });
    // The jog panel and the message bar belong to the main window, which must take input while the
    // wizard is open.
    frame->setEnabled(true);
    wizard->Start();
}
