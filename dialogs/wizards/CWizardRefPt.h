#pragma once
// CWizardRefPt: the "Reference Point Setup Wizard" (Zormill and Zorlathe). The operator jogs each axis in
// turn, in the homing order ("Homing"/"Order"), to its reference point near the end of travel its homing
// goes to; then the present position of every axis visited becomes that axis's reference position
// ("RefPtPos") and the machine counts as homed. While the wizard is open the machine counts as not homed;
// Cancel gives the homed state back only when the machine was homed when the wizard opened.
//
//   Welcome (284) -> one jog step per axis (285) -> "Verify Reference Position" (286, applies it)
//   -> "Congratulations!" (287, Finish only)

#include <array>
#include <optional>
#include <vector>

#include <QFont>

#include "dialogs/wizards/CWizToolJog.h"
#include "shell/base/ProgramBuild.h"

class CMainFrame;
class QLabel;
struct MachineContext;

class CWizardRefPt final : public CWizardSheet {
    Q_OBJECT
public:
    CWizardRefPt(MachineContext* context, CMainFrame* frame, ProgramId program);

    // The axes in the order they are visited: the homing order's axes of the machine, each once, then any
    // axis it left out.
    const std::vector<int>& Order() const { return order_; }
    MachineContext* Context() const { return context_; }
    // The position an axis was left at (its bit set in the mask of visited axes).
    void SetAxisValue(int axis, double value);
    int VisitedMask() const { return mask_; }
    // The present position of every axis, the visited ones set to their reference position, becomes the
    // machine's position (no motion), and the machine is homed. The mask is used up.
    void ApplyReferencePoint();
    // The font of the wizard's headings: the control's own, bold (made once, kept).
    QFont BoldFont(QWidget* control);
    bool WasHomed() const { return wasHomed_; }

    // The welcome page's text for the program.
    static QString WelcomeText(ProgramId program);

protected:
    void OnCancel() override;

private:
    MachineContext* context_;
    std::array<double, 4> values_{};
    int mask_ = 0;
    bool wasHomed_ = false;
    std::vector<int> order_;
    std::optional<QFont> bold_;
};

// The jog page: one step per axis.
class CWizRefPt2 final : public CWizToolJog {
    Q_OBJECT
public:
    static constexpr const char* kStepFormat = "\t%c - %s";

    CWizRefPt2(CWizardRefPt* sheet, CMainFrame* frame);
    void OnSetActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override;
    int Step() const { return step_; }
    QString StepText() const;

private:
    void ShowStep();

    CWizardRefPt* wizard_;
    QLabel* axis_;
    int step_ = 0;
};

// Opens the wizard over the main window (the application's wizard flags are set while it is open).
void StartReferenceWizard(class CWKAV32App& app);
