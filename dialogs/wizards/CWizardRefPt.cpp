/*
 * Walks the operator through the axes one by one and then declares the place reached to be the
 * machine's reference position. CWizardRefPt holds the shared state: the visiting order, the mask
 * of visited axes and whether the machine was homed before. The jog page steps through the order
 * without leaving the page and marks an axis at each Next; the verify page's Next then calls
 * ApplyReferencePoint, which uses up the mask and homes the machine. The constructor takes the
 * homed state away, and OnCancel gives it back if it was there.
 */
#include "dialogs/wizards/CWizardRefPt.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "dialogs/common/OperatingStrings.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/ShellStrings.h"

namespace {

// The first page: Next is its one button besides Cancel, as there is nothing to go back to.
class CWizRefPt1 final : public CWizardPage {
public:
    CWizRefPt1(CWizardSheet* sheet, ProgramId program)
        : CWizardPage(sheet, 284, "Welcome to the Reference Point Wizard")
    {
        auto* column = new QVBoxLayout(this);
        AddText(CWizardRefPt::WelcomeText(program), column);
        column->addStretch(1);
    }
    void OnSetActive() override { Sheet()->SetWizardButtons(CWizardSheet::kNext); }
};

// Leaving this page by Next is what changes the machine's position. Until then the jog steps have
// done no more than mark axes, so Back from here is free of consequences for the reference point.
class CWizRefPt3 final : public CWizardPage {
public:
    CWizRefPt3(CWizardRefPt* sheet) : CWizardPage(sheet, 286, "Verify Reference Position"), wizard_(sheet)
    {
        auto* column = new QVBoxLayout(this);
        AddText("All axes should now be in their reference position.\n\nPress Next to use the current machine "
                "position as your Reference Position.\n\nPress Back if you need to adjust the axis positions.",
                column);
        column->addStretch(1);
    }
    void OnSetActive() override { Sheet()->SetWizardButtons(CWizardSheet::kBack | CWizardSheet::kNext); }
    int OnWizardNext() override
    {
        wizard_->ApplyReferencePoint();
        return 0;
    }

private:
    CWizardRefPt* wizard_;
};

class CWizRefPt4 final : public CWizardPage {
public:
    CWizRefPt4(CWizardRefPt* sheet) : CWizardPage(sheet, 287, "Verify Reference Position")
    {
        auto* column = new QVBoxLayout(this);
        QLabel* done = AddText("Congratulations!", column);
        done->setObjectName("1100");
        done->setFont(sheet->BoldFont(done));
        AddText("The machine's reference point is set and the machine is homed.\n\nPress Finish to close the "
                "wizard.",
                column);
        column->addStretch(1);
    }
    void OnSetActive() override
    {
        Sheet()->SetWizardButtons(CWizardSheet::kFinish);
        // The reference point is applied by now, so there is nothing left to cancel and Finish is
        // the one button offered.
        Sheet()->CancelButton()->hide();
    }
    int OnWizardBack() override
    {
        Sheet()->CancelButton()->show();
        return 0;
    }
};

}  // namespace

QString CWizardRefPt::WelcomeText(ProgramId program)
{
    const QString machine = ProgramBuildOf(program).lathe ? "Zorvane Turning Center" : "Zorvane Machining Center";
    return "Welcome to the Reference Point Wizard.\n\nThis wizard will assist you in setting the Reference Point "
           "(Home Position) for your " +
           machine +
           ".\n\nYou will move each axis in turn with the Jog Panel to its reference point; the wizard then makes "
           "that position the machine's Reference Position.\n\nPress Next to begin.";
}

CWizardRefPt::CWizardRefPt(MachineContext* context, CMainFrame* frame, ProgramId program)
    : CWizardSheet(Str(2238), frame), context_(context)
{
    setObjectName("CWizardRefPt");
    // The old state must be read before SetHomed clears it; OnCancel relies on it.
    wasHomed_ = context_ && (context_->flags.load() & kFlagHomed);
    if (wasHomed_) SetHomed(context_, 0);
    // The homing order's axes of this machine, each once; an axis the order leaves out comes last.
    const int axes = context_ ? std::min<int>(context_->axisCount, 4) : 0;
    // Entries that name an axis the machine lacks are passed over, and so are repeats. On a
    // machine with 3 axes, a homing order of 2, 0, 2 gives 2, 0 here, and the loop below adds 1.
    if (context_)
        for (std::uint8_t axis : context_->homingOrder)
            if (axis < axes && std::find(order_.begin(), order_.end(), axis) == order_.end()) order_.push_back(axis);
    for (int axis = 0; axis < axes; ++axis)
        if (std::find(order_.begin(), order_.end(), axis) == order_.end()) order_.push_back(axis);
    AddPage(new CWizRefPt1(this, program));
    AddPage(new CWizRefPt2(this, frame));
    AddPage(new CWizRefPt3(this));
    AddPage(new CWizRefPt4(this));
    resize(520, 360);
}

void CWizardRefPt::SetAxisValue(int axis, double value)
{
    if (axis < 0 || axis >= static_cast<int>(values_.size())) return;
    values_[static_cast<std::size_t>(axis)] = value;
    mask_ |= 1 << axis;
}

// Starts from the machine's present position and overwrites the visited axes alone, so an axis
// that was not visited keeps its coordinate. With a mask of 5 (bits 0 and 2), axes 0 and 2 take
// their values from refPointPos and axis 1 stays as read. The position must be set before the
// machine is marked homed.
void CWizardRefPt::ApplyReferencePoint()
{
    if (!context_) return;
    double position[kMaxAxes] = {};
    GetMachinePosition(context_, position);
    for (int axis = 0; axis < context_->axisCount && axis < kMaxAxes; ++axis)
        if (mask_ & (1 << axis)) position[axis] = context_->refPointPos[static_cast<std::size_t>(axis)];
    SetMachinePosition(context_, position);
    SetHomed(context_, 1);
    mask_ = 0;
}

QFont CWizardRefPt::BoldFont(QWidget* control)
{
    // The first control asked for decides the font for the life of the wizard; later controls get
    // the same one whatever their own font is.
    if (!bold_) {
        QFont font = control ? control->font() : QFont("Arial");
        font.setWeight(QFont::Bold);
        bold_ = font;
    }
    return *bold_;
}

// The sheet runs this after Finish as well as after Cancel. Following Finish it changes nothing,
// since ApplyReferencePoint has already homed the machine; a machine that was not homed at the
// start stays unhomed on a plain Cancel.
void CWizardRefPt::OnCancel()
{
    if (wasHomed_ && context_) SetHomed(context_, 1);
}

CWizRefPt2::CWizRefPt2(CWizardRefPt* sheet, CMainFrame* frame)
    : CWizToolJog(sheet, 285, "Move to Axis Reference Position", frame), wizard_(sheet)
{
    auto* column = new QVBoxLayout(this);
    AddText("Use the Jog Panel to move the following axis to its reference point -- at or near the specified end "
            "of travel:",
            column);
    axis_ = AddText(QString(), column);
    axis_->setObjectName("1100");
    axis_->setFont(sheet->BoldFont(axis_));
    AddText("Press Next when the axis is in place.", column);
    column->addStretch(1);
}

// Builds the line for the current step from kStepFormat: an axis with the letter X that homes in
// the negative direction gives a tab and "X - Negative ". A step outside the order, or no context,
// gives an empty text.
QString CWizRefPt2::StepText() const
{
    const std::vector<int>& order = wizard_->Order();
    if (step_ < 0 || step_ >= static_cast<int>(order.size()) || !wizard_->Context()) return {};
    const int axis = order[static_cast<std::size_t>(step_)];
    const AxisRecord& record = wizard_->Context()->axes[static_cast<std::size_t>(axis)];
    QString text = QString::fromLatin1(kStepFormat);
    text.replace("%c", QChar(GetAxisLetter(axis)));
    text.replace("%s", record.homeNegDir ? "Negative " : "Positive ");
    return text;
}

void CWizRefPt2::ShowStep()
{
    axis_->setText(StepText());
}

void CWizRefPt2::OnSetActive()
{
    // step_ is kept when the page is left, so Back from the verify page shows the last axis again,
    // not the first.
    ShowStep();
    CWizToolJog::OnSetActive();
}

// Marks the current axis as visited and moves to the next one. With three axes, steps 0 and 1
// return -1, so the sheet stays on this page, and step 2 returns 0, which leads to the verify
// page.
int CWizRefPt2::OnWizardNext()
{
    MachineContext* context = wizard_->Context();
    const std::vector<int>& order = wizard_->Order();
    if (!context || order.empty()) return 0;
    const int axis = order[static_cast<std::size_t>(step_)];
    // The stored axis position is brought up to date first; the line below would otherwise read it
    // as it was before the last jog.
    UpdateMachinePosition(context);
    wizard_->SetAxisValue(axis, context->axes[static_cast<std::size_t>(axis)].position.load());
    ::Operator().Beep();
    if (step_ >= static_cast<int>(order.size()) - 1 || step_ > 2) return 0;
    ++step_;
    // The page stays active during these steps, so OnSetActive does not run and the text has to be
    // renewed here.
    ShowStep();
    return -1;
}

// Goes one axis back within the page; from the first axis it returns 0 and the sheet shows the
// welcome page. The visited bits stay set and are simply set again by the next Next.
int CWizRefPt2::OnWizardBack()
{
    if (step_ > 0) {
        --step_;
        ShowStep();
        return -1;
    }
    return 0;
}

void StartReferenceWizard(CWKAV32App& app)
{
    RegisterOperatingStrings();
    CMainFrame* frame = app.MainFrame();
    MachineContext* context = app.Control() ? app.Control()->Context() : nullptr;
    if (!frame || !context) {
        // The wizard flags are not set in this function but cleared here, because without a wizard
        // there is no destruction to clear them.
        app.ClearAppFlags(kAppWizardOpen | kAppRefWizardOpen);
        return;
    }
    auto* wizard = new CWizardRefPt(context, frame, app.Build().id);
    // The flags live as long as the window: the sheet deletes itself after Cancel or Finish, and
    // the signal from its destruction clears them on either way out.
    QObject::connect(wizard, &QObject::destroyed, &app,
                     [&app] { app.ClearAppFlags(kAppWizardOpen | kAppRefWizardOpen); });
    // The operator jogs with the main window's panel while the wizard is up, so the frame must
    // accept input.
    frame->setEnabled(true);
    wizard->Start();
}
